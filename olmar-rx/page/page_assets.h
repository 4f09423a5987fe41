// The page's own files (HTML, CSS, JavaScript), built into the program from
// assets/ (embed_assets.cmake writes page_assets.cpp): nothing is read from
// disk or fetched from elsewhere to show the page.
#pragma once

#include <span>
#include <string_view>

struct PageAsset {
    std::string_view path;         // the URL path it is served at
    std::string_view contentType;
    std::string_view body;
};

std::span<const PageAsset> pageAssets();
