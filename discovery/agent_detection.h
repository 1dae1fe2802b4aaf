#pragma once

#include <functional>
#include <string_view>

#include "discovery/agent_list.h"

class TIdUDPServer;
class TMySNMPInfo;

// The detect button of every window: builds the discovery request in `record` for `broadcast`, the
// broadcast box's text as typed, and sends it from `endpoint` to the agents' port of that address
// with broadcast enabled; then empties the window's list with `clearList`. The list is emptied
// only after the send: when it raises, the earlier rows stay. No reply can be listed before this
// returns (replies are handed to the same thread), so the list then holds replies to this request
// and later ones only. `toOctets` is the window's conversion into the code page.
void DetectAgents(TMySNMPInfo& record, TIdUDPServer& endpoint, std::u16string_view broadcast,
                  TAgentList::TTextToOctets toOctets, const std::function<void()>& clearList);
