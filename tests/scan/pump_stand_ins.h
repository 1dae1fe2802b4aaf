#pragma once

// What a request pump needs around it when only the pump is looked at: time that moves when
// told, a network that takes every request and gives nothing, and no one listening to it.

#include <chrono>
#include <string>
#include <vector>

#include "scan/request_pump.h"

class TSetClock : public TScanClock {
  public:
    TTime Now() const override { return At; }
    TTime At;
};

class TSinkPort : public TDatagramPort {
  public:
    void Send(std::size_t, const THostAddress&, const std::string&) override {}
    std::vector<TDatagram> Receive(std::chrono::milliseconds) override { return {}; }
};

class TNoEvents : public TPumpEvents {
  public:
    void RequestFailed(std::size_t, int) override {}
    void WaitOver(std::size_t) override {}
};
