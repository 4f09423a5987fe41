// What each request path gets: the assets by their exact path, a gallery
// file only by its listed name, everything else 404 (405 for writing).
#include <gtest/gtest.h>

#include "page_assets.h"
#include "page_routes.h"

namespace {

const std::vector<GalleryEntry> kGallery = {{"rx-1", 10, 100, 50, 576, 120, 1, 1}, {"chart", 5, 100, 50, 288, 0, 1, 1}};

TEST(PageRoutes, the_page_its_stream_and_the_listed_files) {
    struct Case {
        const char* path;
        int status;
        AnswerKind kind;
        const char* type;
    } cases[] = {
        {"/", 200, AnswerKind::content, "text/html; charset=utf-8"},
        {"/page.js", 200, AnswerKind::content, "text/javascript; charset=utf-8"},
        {"/page.css", 200, AnswerKind::content, "text/css; charset=utf-8"},
        {"/gallery.json", 200, AnswerKind::content, "application/json"},
        {"/events", 200, AnswerKind::events, "text/event-stream"},
        {"/files/rx-1.png", 200, AnswerKind::file, "image/png"},
        {"/files/rx-1.001", 200, AnswerKind::file, "application/octet-stream"},
        {"/files/chart.png", 200, AnswerKind::file, "image/png"},
    };
    for (const Case& c : cases) {
        const PageAnswer answer = answerRequest("GET", c.path, kGallery);
        EXPECT_EQ(answer.status, c.status) << c.path;
        EXPECT_EQ(answer.kind, c.kind) << c.path;
        EXPECT_EQ(answer.contentType, c.type) << c.path;
    }
    EXPECT_EQ(answerRequest("GET", "/files/rx-1.001", kGallery).fileName, "rx-1.001");
    EXPECT_TRUE(answerRequest("GET", "/files/rx-1.001", kGallery).attachment);
    EXPECT_EQ(answerRequest("HEAD", "/", kGallery).status, 200);
    EXPECT_NE(answerRequest("GET", "/", kGallery).body.find("<canvas id=\"chart\""), std::string::npos);
}

TEST(PageRoutes, hostile_paths_find_nothing) {
    const char* paths[] = {"/files/../rx-1.png", "/files/rx-1.png/", "/files//rx-1.png", "/files/./rx-1.png",
                           "/files/rx-1", "/files/rx-1.gif", "/files/rx-1.PNG", "/files/", "/files",
                           "/files/..%2frx-1.png", "/files/%2e%2e/etc/passwd", "/../../etc/passwd", "/etc/passwd",
                           "//etc/passwd", "/files//etc/passwd", "/page.js/..", "/PAGE.JS",
                           "/index.html", "", "*", "/files/rx-1.png?x", "/files/chart.001.png", "/.."};
    for (const char* path : paths) {
        const PageAnswer answer = answerRequest("GET", path, kGallery);
        EXPECT_EQ(answer.status, 404) << path;
        EXPECT_NE(answer.kind, AnswerKind::file) << path;
    }
    for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS", "TRACE", "CONNECT", "get", ""})
        EXPECT_EQ(answerRequest(method, "/", kGallery).status, 405) << method;
}

TEST(PageRoutes, every_asset_is_text_served_as_utf8) {
    for (const PageAsset& asset : pageAssets()) {
        EXPECT_FALSE(asset.body.empty()) << asset.path;
        EXPECT_NE(asset.contentType.find("charset=utf-8"), std::string_view::npos) << asset.path;
        // Nothing on the page comes from elsewhere.
        EXPECT_EQ(asset.body.find("http://"), std::string_view::npos) << asset.path;
        EXPECT_EQ(asset.body.find("https://"), std::string_view::npos) << asset.path;
    }
}

}  // namespace
