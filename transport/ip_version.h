#pragma once

// Address family of a socket and of its address texts.
enum TIdIPVersion { Id_IPv4, Id_IPv6 };

// Whether a binding's local address may be reused (SO_REUSEADDR).
enum TIdReuseSocket { rsOSDependent, rsTrue, rsFalse };
