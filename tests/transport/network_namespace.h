#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Answer codes of the resolver that WithResolver runs.
constexpr std::uint8_t kRcodeServerFailure = 2;
constexpr std::uint8_t kRcodeNameError = 3;

// Runs `body` in a child process inside new network and mount namespaces, which disappear with
// the child. The namespace has loopback up and a veth pair with 198.18.0.1/24 on one end and the
// default route through it, so that broadcasts have a route and never leave the namespace. Name
// lookups use only /etc/hosts and a resolver at 127.0.0.1. Returns the text `body` returned, or
// nothing when the namespaces cannot be made (no privilege); the text says why when setting up
// failed or `body` raised.
std::optional<std::string> RunInNetworkNamespace(const std::function<std::string()>& body);

// Inside the namespace: replaces `path` by a file holding `content` for the rest of the child's
// life. False when it could not.
bool OverlayFile(const char* path, const std::string& content);

// Inside the namespace: runs `body` while a resolver on 127.0.0.1:53 answers every query with
// `rcode` and no record.
std::string WithResolver(std::uint8_t rcode, const std::function<std::string()>& body);
