#pragma once

#include <functional>
#include <optional>
#include <string>

// Runs `body` in a child process inside new network and mount namespaces, which disappear with
// the child. The namespace has loopback up and a veth pair with 198.18.0.1/24 on one end and the
// default route through it, so that broadcasts have a route and never leave the namespace. Name
// lookups use only /etc/hosts and a resolver at 127.0.0.1. Returns the text `body` returned, or
// nothing when the namespaces cannot be made (no privilege); the text says why when setting up
// failed or `body` raised.
std::optional<std::string> RunInNetworkNamespace(const std::function<std::string()>& body);
