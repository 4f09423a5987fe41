// What the station page's tests share: received pictures written into a
// folder as the program writes them, and raw HTTP exchanges with a server
// on this machine.
#pragma once

#include <string>

#include "receiver.h"

// A gradient picture of width x lines written as BASE.001 and BASE.png in folder.
ReceivedPicture writeReceivedPair(const std::string& folder, const std::string& base, int width, int lines);

// Sends request as it is to 127.0.0.1:port and returns all that comes back
// until the server closes (or 5 s pass).
std::string httpExchange(int port, const std::string& request);
// The status code of a response, 0 when there is none.
int statusOf(const std::string& response);
// A connected socket to 127.0.0.1:port, -1 when it fails.
int connectTo(int port);
