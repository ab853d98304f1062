#pragma once
// The texts of the connection monitor: the status line of each connection
// state, and which addresses count as private (behind a line that still has
// to be dialled).
#include <string>

namespace lumetra {

// The status line of connection state `state` (the remote-access numbering:
// 0 nothing, 1-19 the steps of a dial, 8192 connected, 8193 failed);
// `entryName` is the phone-book entry's name. Program text; empty for 0 and
// for numbers the table does not know.
std::string DialStatusLine(int state, const std::string& entryName);

// True for an empty address, "127.0.0.1", 10.x.x.x, 172.16.x.x-172.31.x.x and
// 192.168.x.x.
bool IsPrivateAddress(const std::string& address);

}  // namespace lumetra
