#pragma once
// The program started straight into an online race (the boot-to-race test
// mode): VX_BOOT_ONLINE is "host" or "client", VX_BOOT_ONLINE_HOST the host's
// dotted address (127.0.0.1 unless given), VX_BOOT_ONLINE_PORT the game port
// (the usual one unless given). The host expects one client and listens for
// it on slot 0, on any address; both sides carry one fixed game name.
struct OnlinePeerSetup;

// The set-up of the role, address and port texts (null: not given); false,
// with the set-up untouched, for no role, an unknown role, an address that
// is not four dotted numbers or a port outside 1..65535.
bool ReadBootOnline(const char *role, const char *hostAddress, const char *port, OnlinePeerSetup *setup);
// ReadBootOnline of the environment into the network's set-up; true when the
// boot race is online.
bool ApplyBootOnline();
