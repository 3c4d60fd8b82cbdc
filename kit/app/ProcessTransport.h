#pragma once

// ProcessTransport: messages between the processes of one user, behind the
// RemoteTransport seam (RemoteTransport.h).
//
// Each process that runs an application listens on its Unix socket in the
// roster folder (RosterFolder.h) and has an entry there. A message for
// another process is flattened into a frame (SocketFrame.h) with its target
// and return address and written to that process's socket; a reply goes back
// the same way to the socket of the process that waits for it, bound to the
// request by the waiting sender's reply token and by the process it was sent
// to.
//
// Threads:
// - The reading thread polls the listening socket and every accepted
//   connection without blocking, assembles frames, and queues what arrives
//   to its target looper (which never waits) or answers the waiting sender.
//   A slow or silent peer only holds its own half-read frame. It drops a
//   connection whose peer is another user (SO_PEERCRED), whose frame is
//   damaged or larger than kMaxFramePayload, or that claims another process
//   as the waiting sender.
// - The writing thread owns the outgoing connections and writes the frames
//   queued for it in order, each within a bound; a peer that does not take
//   a frame within kWriteBound loses its connection. A sender writes its
//   frame itself only when the socket takes it without waiting and nothing
//   is queued before it; otherwise Send and SendReply only queue, so a
//   looper never waits for a peer. SendAndWait waits for its write and then
//   for the reply, each with the caller's bounds.
//
// Locks: fWriteLock is taken first (by whoever writes: the writing thread
// per item and to close the connections at the end, or a sender writing at
// once, which only tries it) and may be held while taking fOutboxLock or
// fOutgoingLock; those two, fPendingLock (the waiting senders) and
// fCallsLock (the calls under way) are never held together. None is held
// while calling TokenSpace or a looper.
//
// Stopping fails every sender still waiting with B_CANCELED: one whose frame
// the peer does not take without waiting (the writing thread gives up the
// wait and drops the connection) and one still waiting for its answer. Stop
// returns once no call is left inside the transport.
//
// StartProcessLink and StopProcessLink are called by BApplication's
// constructor and destructor; every other call may come from any thread.

#include <sys/types.h>

#include "kit/support/SupportDefs.h"

// Starts listening, writes this application's roster entry and installs the
// transport. B_OK, or an error after which messages to other processes fail
// (the application itself runs on).
status_t StartProcessLink(const char* signature, int32 appLooperToken, uint32 flags);
// Removes the roster entry and the socket, and stops both threads.
void StopProcessLink();

// Whether a peer with these credentials may talk to this process: only the
// same user may.
bool PeerCredentialsAllowed(uid_t peerUid);
// The check on a connected Unix socket, through SO_PEERCRED; `peerPid`
// receives the peer's process id when given.
bool PeerAllowed(int socket, int32* peerPid = nullptr);

// The longest a queued frame may wait for its peer to take it.
constexpr bigtime_t kWriteBound = 5000000;
// At most this many connections are read at once.
constexpr int kMaxConnections = 64;
