// The page's updates as Server-Sent Events: one event per kind of news
// (state, picture, lines, spectrum, gallery), its data one line of JSON.
// Line and spectrum data travel as base64 of their bytes (PNG greys, and
// spectrum columns 0..255).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "station_board.h"

std::string base64(std::span<const uint8_t> bytes);

const char* stageName(LiveStage stage);
std::string stateJson(const LiveState& state);
std::string galleryJson(const std::vector<GalleryEntry>& entries);

// All events of one update, each "event: KIND\ndata: JSON\n\n".
std::string updateEvents(const BoardUpdate& update, uint64_t pictureId);
