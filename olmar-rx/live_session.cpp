#include "live_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <vector>

#include "live_receiver.h"
#include "picture_output.h"
#include "reception_summary.h"
#include "sound_capture.h"
#include "terminal_preview.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;
// A stream's descriptor and one open on /dev/null: Ctrl-C puts the one over
// the other, so that a read waiting for a stream that has stopped
// delivering ends (dup2 may be called in a signal handler).
volatile std::sig_atomic_t streamToEnd = -1, nothingMore = -1;
void onInterrupt(int) {
    interrupted = 1;
    if (streamToEnd >= 0 && nothingMore >= 0) ::dup2(nothingMore, streamToEnd);
}

// The terminal in a mode where a key arrives at once and is not shown,
// restored on the way out.
class KeyWatch {
public:
    KeyWatch() {
        if (::isatty(STDIN_FILENO) != 1 || ::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios raw = saved_;
        // Without ICANON a key is readable before Enter is pressed. ISIG stays as it was, so
        // Ctrl-C still raises SIGINT.
        raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
    ~KeyWatch() {
        if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    KeyWatch(const KeyWatch&) = delete;
    KeyWatch& operator=(const KeyWatch&) = delete;
    // Polls with a zero timeout, so the audio loop is never held up. When standard input is no
    // terminal, active_ is false and only the signal or the device ends the session.
    bool keyPressed() const {
        if (!active_) return false;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        return ::poll(&in, 1, 0) > 0 && (in.revents & POLLIN);
    }

private:
    termios saved_{};
    bool active_ = false;
};

// A base is free only when neither of its two files exists; the message about the taken one is
// dropped.
bool freeBase(const std::string& base) {
    std::string ignored;
    return checkOutputsFree(outputNames(base), false, ignored) == 0;
}

// rx-YYYYMMDD-HHMMSS at the start of the transmission, or OUTPUT-N; a
// name already taken gets a number, so no picture is lost or written over.
std::string pictureBase(const CommandLine& line, std::time_t at, int& counter) {
    std::string base;
    if (line.output.empty()) {
        char stamp[32];
        std::tm local{};
        ::localtime_r(&at, &local);
        std::strftime(stamp, sizeof stamp, "rx-%Y%m%d-%H%M%S", &local);
        base = stamp;
        // A second picture within the same second gets -2, the next -3. With force the plain stamp
        // is taken at once.
        for (int n = 2; !line.force && !freeBase(base); ++n) base = std::string(stamp) + "-" + std::to_string(n);
    } else {
        // The counter lives in runLiveSession and moves on even with force, so pictures of one
        // session do not share a name. If OUTPUT-1 is taken, this picture becomes OUTPUT-2 and the
        // next tries OUTPUT-3.
        do base = line.output + "-" + std::to_string(++counter);
        while (!line.force && !freeBase(base));
    }
    return base;
}

void showPreview(const ReceivedPicture& picture) {
    winsize size{};
    if (::isatty(STDERR_FILENO) != 1 || ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col < 2) return;
    const std::string text = previewText(picture, size.ws_col - 1, std::max(1, size.ws_row - 2));
    std::fputs(text.c_str(), stderr);
}

}  // namespace

int runLiveSession(const CommandLine& line, const ReceiverOptions& options, ReceptionMonitor& monitor,
                   LiveObserver* observer) {
    std::string error;
    std::unique_ptr<SoundCapture> capture = line.liveInput.empty()
                                                ? openSoundCapture(line.audioDevice, line.channel, error)
                                                : openStreamCapture(line.liveInput, line.channel, error);
    if (!capture) {
        std::fprintf(stderr, "olmar-rx: %s\n", error.c_str());
        return 1;
    }
    const std::time_t started = std::time(nullptr);
    int counter = 0, received = 0;
    bool anyComplete = false;
    LiveReceiver live(capture->rate(), options, [&](const Reception& reception, double at) {
        const std::string base = pictureBase(line, started + std::time_t(at), counter);
        const ReceivedPicture& picture = reception.picture;
        const int modul = reception.report.ioc ? reception.report.ioc : int(picture.width * 0.32);
        std::string writeError;
        if (writePicture(picture, modul, outputNames(base), line.force, writeError) != 0) {
            std::fprintf(stderr, "olmar-rx: %s\n", writeError.c_str());
            return;
        }
        const bool complete = reception.status == ReceptionStatus::received;
        const std::string where = "wrote " + base + ".001 and " + base + ".png (" + std::to_string(picture.width) +
                                  " x " + std::to_string(picture.lines) + ")";
        std::fprintf(stderr, "olmar-rx: picture %d %s\n", ++received, summaryOf(reception, where).c_str());
        if (observer) {
            const OutputNames names = outputNames(base);
            observer->written(picture, {names.fax, names.png, picture.width, picture.lines, reception.report.ioc,
                                        reception.report.linesPerMinute, complete});
        }
        if (line.view) showPreview(picture);
        anyComplete = anyComplete || complete;
    }, &monitor);
    live.setObserver(observer);

    if (line.view && ::isatty(STDERR_FILENO) == 1) {
        // The picture as it arrives, drawn over the top of the terminal.
        live.setPreview([](const ReceivedPicture& soFar) {
            winsize size{};
            if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col < 2 || size.ws_row < 4) return;
            const std::string text = previewText(soFar, size.ws_col - 1, size.ws_row - 3);
            std::fprintf(stderr, "\x1b[H\x1b[J%s", text.c_str());
        }, options.model.pixels.value_or(800));
    }

    struct sigaction action{}, previous{};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    streamToEnd = capture->descriptor();
    nothingMore = streamToEnd >= 0 ? ::open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;
    ::sigaction(SIGINT, &action, &previous);
    std::fprintf(stderr, "olmar-rx: listening on %s at %u Hz; Ctrl-C%s ends\n", capture->source().c_str(),
                 capture->rate(), line.liveInput.empty() ? " or a key" : " or the stream's end");
    {
        KeyWatch keys;
        std::vector<float> block(capture->rate() / 10);
        while (!interrupted && !keys.keyPressed()) {
            if (!capture->read(block)) {
                std::fprintf(stderr, "olmar-rx: %s\n", capture->ended().c_str());
                break;
            }
            live.feed(block);
        }
    }
    ::sigaction(SIGINT, &previous, nullptr);
    if (nothingMore >= 0) ::close(nothingMore);
    streamToEnd = -1;
    nothingMore = -1;
    live.finish();
    return anyComplete ? 0 : 1;
}
