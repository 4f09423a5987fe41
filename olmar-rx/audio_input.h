// Audio input through libsndfile: any file it reads (WAV in every common
// sample format, FLAC, OGG, ...), or a WAV stream on standard input. One
// channel is taken, as floating point in -1..1, read piece by piece: a
// recording of any length goes through in little memory (standard input
// in another format than WAV is read whole first).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct SF_INFO;

constexpr unsigned kLowestRate = 8000, kHighestRate = 96000;
// Frames a reader is asked for at a time: a few pages of samples.
constexpr size_t kFramesAtOnce = 4096;

class AudioReader {
public:
    AudioReader();
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    // name "-" is a WAV stream on standard input; channel counts from 1.
    // Returns 0, or -1 with a one-line reason in error.
    int open(const std::string& name, int channel, std::string& error);
    // The bytes of a whole file or stream, read as standard input is;
    // shown names it in the errors.
    int openBytes(std::vector<unsigned char> bytes, const std::string& shown, int channel, std::string& error);

    unsigned rate() const { return rate_; }
    // Replaces samples with up to `frames` samples of the channel; returns
    // their number, 0 at the end, or -1 with a one-line reason in error.
    long read(std::vector<float>& samples, size_t frames, std::string& error);

private:
    struct Source;
    int openSource(const std::string& shown, int channel, std::string& error);
    int start(const std::string& shown, int channel, const SF_INFO& info, std::string& error);
    std::unique_ptr<Source> source_;  // standard input or bytes in memory
    struct File;
    std::unique_ptr<File> file_;
    std::string shown_;
    unsigned rate_ = 0;
    int channel_ = 1, channels_ = 1;
    std::vector<float> frames_;
};

struct AudioRecording {
    unsigned rate = 0;
    std::vector<float> samples;  // the chosen channel
};

// A whole recording at once.
int readRecording(const std::string& name, int channel, AudioRecording& recording, std::string& error);

// A WAV stream whose writer could not know its length states 0 or
// 0xFFFFFFFF as the sizes; such sizes are set to the largest a WAV holds,
// so the stream reads to its end. head holds the stream's first bytes, up
// to the start of the samples; returns the stream's length as its data
// chunk then states, or 0 when head is no WAV header with a data chunk.
unsigned long long settleStreamedWavSizes(std::vector<unsigned char>& head);
