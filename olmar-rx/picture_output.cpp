/*
 * Writes a received picture as a fax file and a greyscale PNG. Both are first written in full
 * under staged names and only then put under their final names, so a failure while writing leaves
 * nothing half done under those. Existing files are looked for before the work and again just
 * before publishing, and without force the publishing step itself refuses a taken name.
 */
#include "picture_output.h"

#include <fcntl.h>
#include <spng.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "fax_header.h"
#include "line_record.h"
#include "plane_encoder.h"
#include "staged_file.h"

namespace {

// Puts a staged file in place: never over an existing file unless force.
// Without force the file is linked under its final name, which fails when
// that name exists, so no other writer's file is ever replaced.
bool publish(StagedFile& staged, bool force) {
    // When the staged file is written directly under its final name there is nothing to link, so
    // it is committed as with force.
    if (force || staged.writeName() == staged.finalName()) return staged.commit();
    const bool linked = ::link(staged.writeName().c_str(), staged.finalName().c_str()) == 0;
    // Removes only the staged name; the data lives on under the linked one.
    staged.discard();
    return linked;
}

// lstat does not follow links, so a symbolic link counts as taken even when its target is gone.
bool exists(const std::string& name) {
    struct stat status;
    return ::lstat(name.c_str(), &status) == 0;
}

bool writeFax(const ReceivedPicture& picture, int modul, const std::string& name) {
    FaxFile file;
    const auto width = size_t(picture.width);
    if (createFaxFile(name, uint16_t(width), uint16_t(modul), picture.lines, true, file) != 0) return false;
    std::vector<uint8_t> codes(maxEncodedPlaneSize(width));
    for (int y = 0; y < picture.lines; ++y) {
        const std::span<const uint8_t> row(&picture.levels[size_t(y) * width], width);
        // Each picture line becomes several records, one per bit plane, from the highest plane
        // number down to 0. The codes buffer is reused, so a record must be written before the
        // next plane is encoded.
        for (int plane = pixelMode64Greys; plane >= 0; --plane) {
            const size_t length = encodePlane(row, plane, codes);
            if (!writeLineRecord(file, std::span<const uint8_t>(codes.data(), length))) return false;
        }
    }
    return writeEndMarker(file) && file.close();
}

struct SpngFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// On failure error carries the library's message, or stays as it was when the cause lies
// elsewhere, such as a file that cannot be opened.
bool writePng(const ReceivedPicture& picture, const std::string& name, std::string& error) {
    std::vector<uint8_t> grey(picture.levels.size());
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = pngGrey(picture.levels[i]);
    std::unique_ptr<spng_ctx, SpngFree> context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) return false;
    FILE* out = std::fopen(name.c_str(), "wb");
    if (!out) return false;
    spng_ihdr header{};
    header.width = uint32_t(picture.width);
    header.height = uint32_t(picture.lines);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
    // After the first failure the remaining steps are skipped, and result keeps that first code.
    int result = spng_set_png_file(context.get(), out);
    if (result == 0) result = spng_set_ihdr(context.get(), &header);
    if (result == 0) result = spng_encode_image(context.get(), grey.data(), grey.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    // The context writes through out, so it has to go before the file is closed.
    context.reset();
    // Closing flushes what is still buffered, so a full disk may show only here.
    const bool closed = std::fclose(out) == 0;
    if (result != 0) error = spng_strerror(result);
    return result == 0 && closed;
}

}  // namespace

OutputNames outputNames(const std::string& base) { return {base + ".001", base + ".png"}; }

int checkOutputsFree(const OutputNames& names, bool force, std::string& error) {
    if (force) return 0;
    for (const std::string* name : {&names.fax, &names.png}) {
        if (exists(*name)) {
            error = *name + ": exists; --force writes over it";
            return -1;
        }
    }
    return 0;
}

int writePicture(const ReceivedPicture& picture, int modul, const OutputNames& names, bool force,
                 std::string& error) {
    // A picture without lines or width is refused before any file is created.
    if (picture.lines < 1 || picture.width < 1) {
        error = "no picture line was received";
        return -1;
    }
    StagedFile fax, png;
    if (!fax.begin(names.fax) || !png.begin(names.png)) {
        // An empty write name on the fax file tells that it was the one that failed; otherwise it
        // was the PNG.
        error = (fax.writeName().empty() ? names.fax : names.png) + ": cannot create: " + std::strerror(errno);
        return -1;
    }
    if (!writeFax(picture, modul, fax.writeName())) {
        error = names.fax + ": cannot be written: " + std::strerror(errno);
        return -1;
    }
    std::string pngError;
    if (!writePng(picture, png.writeName(), pngError)) {
        error = names.png + ": cannot be written" + (pngError.empty() ? "" : ": " + pngError);
        return -1;
    }
    // Writing takes time, and a name free at the start may be taken by now.
    if (checkOutputsFree(names, force, error) != 0) return -1;
    if (!publish(fax, force)) {
        error = names.fax + ": cannot be put in place: " + std::strerror(errno);
        return -1;
    }
    // The fax file is already in place here, so it is removed again if the PNG cannot follow. The
    // message is built first, because unlink may change errno.
    if (!publish(png, force)) {
        error = names.png + ": cannot be put in place: " + std::strerror(errno);
        ::unlink(names.fax.c_str());
        return -1;
    }
    return 0;
}
