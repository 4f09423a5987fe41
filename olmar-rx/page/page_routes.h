// The station page's request handling, apart from the network: a method
// and a decoded URL path in, what to answer out. The page's own assets are
// found by their exact path; a gallery file only by its name in the
// listing, never by joining the URL to a path, so no URL can reach another
// file (.., encoded slashes, absolute paths and links all find nothing).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gallery.h"

enum class AnswerKind { content, file, events };

struct PageAnswer {
    int status = 404;
    AnswerKind kind = AnswerKind::content;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;          // content, or a short reason with an error status
    std::string fileName;      // file: the listed file's name in the folder
    bool attachment = false;   // file: offered for saving (the .001)
};

PageAnswer answerRequest(std::string_view method, std::string_view path, const std::vector<GalleryEntry>& gallery);
