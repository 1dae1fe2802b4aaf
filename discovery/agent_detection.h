#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "discovery/agent_list.h"
#include "transport/udp_server.h"

class TMySNMPInfo;

// The endpoint of every window: named "IdUDPServer", on a port of the system's choosing, with
// broadcast enabled, listening from the start; each reply goes to `onRead` on its listener.
std::unique_ptr<TIdUDPServer> CreateDetectionEndpoint(decltype(TIdUDPServer::OnUDPRead) onRead);

// The detect button of every window: builds the discovery request in `record` for `broadcast`, the
// broadcast box's text as typed, and sends it from `endpoint` to the agents' port of that address
// with broadcast enabled; then empties the window's list with `clearList`. The list is emptied
// only after the send: when it raises, the earlier rows stay. No reply can be listed before this
// returns (replies are handed to the same thread), so the list then holds replies to this request
// and later ones only. `toOctets` is the window's conversion into the code page.
void DetectAgents(TMySNMPInfo& record, TIdUDPServer& endpoint, std::u16string_view broadcast,
                  TAgentList::TTextToOctets toOctets, const std::function<void()>& clearList);
