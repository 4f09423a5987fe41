#include "spng_library.h"

#include <dlfcn.h>

namespace {
// The library of the libspng-dev this program was built with.
constexpr const char* kSpngName = "libspng.so.0";

struct Loaded {
    SpngLibrary library{};
    std::string error;
    bool ok = false;
};

template <typename Function>
bool find(void* handle, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function) error = std::string("cannot use ") + kSpngName + ": " + name + " is missing";
    return function != nullptr;
}

Loaded load() {
    Loaded loaded;
    void* handle = dlopen(kSpngName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        loaded.error = std::string("cannot load ") + kSpngName + ": " + (why ? why : "unknown error");
        return loaded;
    }
    SpngLibrary& l = loaded.library;
    std::string& e = loaded.error;
    loaded.ok = find(handle, "spng_ctx_new", l.ctx_new, e) && find(handle, "spng_ctx_free", l.ctx_free, e) &&
                find(handle, "spng_set_chunk_limits", l.set_chunk_limits, e) &&
                find(handle, "spng_set_png_buffer", l.set_png_buffer, e) &&
                find(handle, "spng_get_ihdr", l.get_ihdr, e) && find(handle, "spng_get_trns", l.get_trns, e) &&
                find(handle, "spng_decode_image", l.decode_image, e) &&
                find(handle, "spng_decode_row", l.decode_row, e) &&
                find(handle, "spng_decode_chunks", l.decode_chunks, e) && find(handle, "spng_strerror", l.strerror, e);
    // The handle stays open for the rest of the run.
    return loaded;
}
}  // namespace

const SpngLibrary* loadSpng(std::string& error) {
    static const Loaded loaded = load();
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}
