// libspng, loaded the first time a PNG picture comes rather than at every
// start: loading it and the zlib below it costs a small GIF's whole run a
// good part again, and most runs never read a PNG.
#pragma once

#include <spng.h>

#include <string>

struct SpngLibrary {
    decltype(&spng_ctx_new) ctx_new;
    decltype(&spng_ctx_free) ctx_free;
    decltype(&spng_set_chunk_limits) set_chunk_limits;
    decltype(&spng_set_png_buffer) set_png_buffer;
    decltype(&spng_get_ihdr) get_ihdr;
    decltype(&spng_get_trns) get_trns;
    decltype(&spng_decode_image) decode_image;
    decltype(&spng_decode_row) decode_row;
    decltype(&spng_decode_chunks) decode_chunks;
    decltype(&spng_strerror) strerror;
};

// The library's functions, or null with the reason in error. Loaded once;
// the later calls give the same answer.
const SpngLibrary* loadSpng(std::string& error);
