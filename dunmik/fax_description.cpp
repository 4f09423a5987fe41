/*
 * Writes a picture's size, grey depth, format version and reading directions as German text to a
 * stream the caller opens and closes, with padded number and direction fields and CR LF line ends.
 */
#include "fax_description.h"

namespace {

const char* greyDepthText(PixelMode mode) {
    switch (mode) {
        case pixelModeBlackWhite: return "schwarz/weiss, ";
        case pixelMode64Greys: return "64 Graustufen, ";
        case pixelMode16Greys: break;
    }
    // Placed after the switch so that a mode value matching no case still gets a text, the same
    // one as 16 greys.
    return "16 Graustufen, ";
}

}  // namespace

void printFaxDescription(std::FILE* out, const FaxFileInfo& info) {
    std::fprintf(out, "%5u Pkte pro Zeile, ", static_cast<unsigned>(info.pixelsPerLine));
    std::fprintf(out, "%5u Zeilen\r\n", static_cast<unsigned>(info.lineCount));
    std::fprintf(out, "Modul = %4u, ", static_cast<unsigned>(info.modul));
    std::fputs(greyDepthText(info.pixelMode), out);
    std::fprintf(out, "Format Vers. %s\r\n", info.version33 ? "3.3" : "2.5");
    std::fprintf(out, "Orientierg. = %4s ; ", info.horizontal ? "hor" : "vert");
    std::fprintf(out, "von %6s nach %6s,  ", info.rightToLeft ? "rechts" : "links",
                 info.rightToLeft ? "links" : "rechts");
    std::fprintf(out, "von %6s nach %6s\r\n", info.bottomToTop ? "unten" : "oben",
                 info.bottomToTop ? "oben" : "unten");
}
