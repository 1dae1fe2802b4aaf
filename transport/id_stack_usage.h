#pragma once

#include "transport/id_stack.h"

// Holds a usage of the shared socket stack for as long as it lives, as a transport component
// does, so that code without a component can use TIdStack::SharedStack().
class TIdStackUsage {
  public:
    TIdStackUsage() { TIdStack::IncUsage(); }
    ~TIdStackUsage() { TIdStack::DecUsage(); }
    TIdStackUsage(const TIdStackUsage&) = delete;
    TIdStackUsage& operator=(const TIdStackUsage&) = delete;
};
