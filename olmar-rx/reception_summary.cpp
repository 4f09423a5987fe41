#include "reception_summary.h"

#include <cstdio>

namespace {

std::string formOf(const ReceptionReport& report) {
    std::string form = report.linesFromPicture         ? "lines from the picture"
                       : report.kind == PhasingKind::ours    ? "torva's phasing"
                       : report.kind == PhasingKind::leading ? "NOAA phasing"
                                                             : "centred-pulse phasing";
    if (report.start)
        form += report.start->form == AptForm::audio ? ", audio APT tones" : ", APT alternation";
    else
        form += ", no start tone";
    return form;
}

std::string endOf(const Reception& reception) {
    if (reception.status == ReceptionStatus::received) return "ended by the APT stop tone";
    const ReceptionReport& report = reception.report;
    if (!report.start && !report.phasing)
        return "the recording starts inside the picture: line start found from the picture; record from before the "
               "start tone for the whole chart";
    if (report.cutByNextStart) return "no APT stop tone: the next transmission's start tone ended it";
    return "the recording ends inside the picture (no APT stop tone): record until the stop tone for the whole chart";
}

}  // namespace

std::string summaryOf(const Reception& reception, const std::string& where) {
    const ReceptionReport& r = reception.report;
    const std::string ioc = r.ioc ? "IOC " + std::to_string(r.ioc) + ", " : "";
    char text[256];
    std::snprintf(text, sizeof text, "at %.0f s: %s, %s%.0f lpm, clock %+.0f ppm, tuning %+.0f Hz, %d lines: ",
                  r.pictureStart, formOf(r).c_str(), ioc.c_str(), r.linesPerMinute, r.clockPpm, r.tuningOffset,
                  reception.picture.lines);
    return text + where + "; " + endOf(reception);
}
