#include "page_routes.h"

#include "page_assets.h"
#include "update_messages.h"

namespace {

PageAnswer error(int status, const char* reason) {
    PageAnswer answer;
    answer.status = status;
    answer.body = reason;
    return answer;
}

}  // namespace

PageAnswer answerRequest(std::string_view method, std::string_view path, const std::vector<GalleryEntry>& gallery) {
    if (method != "GET" && method != "HEAD") return error(405, "the station page can only be read\n");
    for (const PageAsset& asset : pageAssets()) {
        if (path != asset.path) continue;
        PageAnswer answer;
        answer.status = 200;
        answer.contentType = asset.contentType;
        answer.body = asset.body;
        return answer;
    }
    if (path == "/events") {
        PageAnswer answer;
        answer.status = 200;
        answer.kind = AnswerKind::events;
        answer.contentType = "text/event-stream";
        return answer;
    }
    if (path == "/gallery.json") {
        PageAnswer answer;
        answer.status = 200;
        answer.contentType = "application/json";
        answer.body = galleryJson(gallery);
        return answer;
    }
    constexpr std::string_view kFiles = "/files/";
    if (path.substr(0, kFiles.size()) == kFiles) {
        const std::string_view file = path.substr(kFiles.size());
        for (const GalleryEntry& entry : gallery) {
            const bool png = file == entry.name + ".png", fax = file == entry.name + ".001";
            if (!png && !fax) continue;
            PageAnswer answer;
            answer.status = 200;
            answer.kind = AnswerKind::file;
            answer.fileName = file;
            answer.contentType = png ? "image/png" : "application/octet-stream";
            answer.attachment = fax;
            return answer;
        }
    }
    return error(404, "not found\n");
}
