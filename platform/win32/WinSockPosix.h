// The POSIX side of the Winsock subset, with plain types only, so that no file includes both
// the POSIX socket headers and the Windows declarations. Each call returns -1 on failure and
// leaves the WSA error number for WinSockLastError. Addresses are the IPv4 sockaddr bytes,
// which have the same layout on both sides.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bx::winsock {

int LastError();
void SetLastError(int wsaError);
bool Started();
int Startup();      // counts start-ups
int Cleanup();      // -1 when not started

intptr_t Open(int af, int type, int protocol);
int Close(intptr_t fd);
int Shutdown(intptr_t fd, int how);
int Bind(intptr_t fd, const void* addr, int len);
int Listen(intptr_t fd, int backlog);
intptr_t Accept(intptr_t fd, void* addr, int* len);
int Connect(intptr_t fd, const void* addr, int len);
int Send(intptr_t fd, const char* buf, int len, int flags);
int Recv(intptr_t fd, char* buf, int len, int flags);
int SendTo(intptr_t fd, const char* buf, int len, int flags, const void* to, int tolen);
int RecvFrom(intptr_t fd, char* buf, int len, int flags, void* from, int* fromlen);
// level and name are the Windows numbers; the values are read as Windows gives them.
int SetOption(intptr_t fd, int level, int name, const char* value, int len);
int GetOption(intptr_t fd, int level, int name, char* value, int* len);
int SockName(intptr_t fd, void* addr, int* len);
int PeerName(intptr_t fd, void* addr, int* len);
int SetNonBlocking(intptr_t fd, bool on);
int BytesWaiting(intptr_t fd, uint32_t* count);

} // namespace bx::winsock
