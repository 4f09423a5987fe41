#include "picture_series.h"

#include <utility>

namespace {

std::string numbered(const std::string& base, size_t number) { return base + "-" + std::to_string(number); }

}  // namespace

int PictureSeries::add(Reception&& reception, std::string& error) {
    entries_.push_back({std::move(reception), ""});
    if (entries_.size() == 1) return 0;
    // A second: the first was one of several.
    if (entries_.size() == 2 && write(entries_[0], numbered(base_, 1), error) != 0) return -1;
    return write(entries_.back(), numbered(base_, entries_.size()), error);
}

int PictureSeries::finish(std::string& error) {
    if (entries_.size() != 1) return 0;
    return write(entries_[0], base_, error);
}

int PictureSeries::write(Entry& entry, const std::string& base, std::string& error) {
    ReceivedPicture& picture = entry.reception.picture;
    if (entry.reception.status == ReceptionStatus::tooShort) {
        entry.where = "not written: fewer than " + std::to_string(kFewestLines) + " lines are no picture";
    } else {
        const OutputNames names = outputNames(base);
        if (checkOutputsFree(names, force_, error) != 0) return -1;
        const int modul = entry.reception.report.ioc ? entry.reception.report.ioc : int(picture.width * 0.32);
        if (writePicture(picture, modul, names, force_, error) != 0) return -1;
        entry.where = "wrote " + names.fax + " and " + names.png + " (" + std::to_string(picture.width) + " x " +
                      std::to_string(picture.lines) + ")";
    }
    picture.levels.clear();
    picture.levels.shrink_to_fit();
    return 0;
}
