#pragma once

#include <string>

// Moves the calling thread, and every thread and socket it creates afterwards, into a network
// namespace of its own where only loopback exists, up. Nothing sent there can leave the machine,
// and port 161 is free. Needs root; returns why it could not (empty text on success).
std::string EnterPrivateNetwork();
