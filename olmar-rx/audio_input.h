// Audio input through libsndfile: any file it reads (WAV in every common
// sample format, FLAC, OGG, ...), or a WAV stream on standard input. One
// channel is taken, as floating point in -1..1.
#pragma once

#include <string>
#include <vector>

struct AudioRecording {
    unsigned rate = 0;
    std::vector<float> samples;  // the chosen channel
};

constexpr unsigned kLowestRate = 8000, kHighestRate = 96000;

// name "-" is a WAV stream on standard input; channel counts from 1.
// Returns 0, or -1 with a one-line reason in error.
int readRecording(const std::string& name, int channel, AudioRecording& recording, std::string& error);

// The same for a whole file or stream already in memory; shown names it
// in the error.
int readRecordingFromBytes(std::vector<unsigned char> bytes, const std::string& shown, int channel,
                           AudioRecording& recording, std::string& error);

// A WAV stream whose writer could not know its length states 0 or
// 0xFFFFFFFF as the sizes; such sizes (and sizes past the end) are set to
// what the bytes hold, so the stream reads to its end.
void settleStreamedWavSizes(std::vector<unsigned char>& bytes);
