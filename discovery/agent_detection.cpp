/*
 * Creates the windows' detection endpoint and sends one discovery request from it.
 * CreateDetectionEndpoint sets the endpoint up between BeginLoading and EndLoading. DetectAgents
 * encodes the request, sends it as one octet per character, and only then empties the list.
 */
#include "discovery/agent_detection.h"

#include <string>

#include "discovery/discovery_request.h"
#include "discovery/utf8.h"
#include "transport/text_encoding.h"
#include "transport/udp_server.h"

namespace {

constexpr char kEndpointName[] = "IdUDPServer";

// The message buffer as text of one character per octet, each character's code the octet's value.
std::u16string OctetsAsText(const std::string& octets) {
    // Each octet is cast to unsigned char before widening, so 0xC3 becomes the code 0xC3 rather
    // than a negative value; the text has exactly one character per octet.
    std::u16string text;
    text.reserve(octets.size());
    for (const char octet : octets) {
        text.push_back(static_cast<unsigned char>(octet));
    }
    return text;
}

}  // namespace

std::unique_ptr<TIdUDPServer> CreateDetectionEndpoint(decltype(TIdUDPServer::OnUDPRead) onRead) {
    auto endpoint = std::make_unique<TIdUDPServer>();
    endpoint->SetName(kEndpointName);
    // Active is set first and the port and handler after it, all inside the
    // BeginLoading/EndLoading bracket.
    endpoint->BeginLoading();
    endpoint->SetActive(true);
    endpoint->SetBroadcastEnabled(true);
    endpoint->SetDefaultPort(0);
    endpoint->OnUDPRead = std::move(onRead);
    endpoint->EndLoading();
    return endpoint;
}

void DetectAgents(TMySNMPInfo& record, TIdUDPServer& endpoint, std::u16string_view broadcast,
                  TAgentList::TTextToOctets toOctets, const std::function<void()>& clearList) {
    const std::string request = EncodeDiscoveryRequest(record, toOctets(broadcast));
    endpoint.SetBroadcastEnabled(true);
    endpoint.Send(Utf16ToUtf8(broadcast), kAgentPort, OctetsAsText(request), Get8BitEncoding(true));
    clearList();
}
