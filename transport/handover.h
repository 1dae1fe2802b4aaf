#pragma once

#include <functional>

class TEvent;
class TThread;

// Process-wide hand-over of calls from the transport's threads to the window thread (the main
// thread). A thread queues a call with TThread::Synchronize and blocks until the window thread has
// run it. The window framework runs the queue with CheckSynchronize when the wake-up hook fires,
// when its loop goes idle, and while it waits for a thread (TThread::WaitFor does the latter).

// Runs every queued call, in queue order, and returns whether there was any. An exception raised by
// a call goes back to the thread that queued it. With timeoutMs of 1 or more it first waits that
// long for a call to be queued. Raises EThread when called off the window thread.
bool CheckSynchronize(int timeoutMs = 0);

// Installs the hook called, with the queuing thread, each time a call is queued; an empty function
// removes it. The hook runs on the queuing thread, outside the hand-over lock: it should only wake
// the window thread (post an event). When it raises, the call is taken back out of the queue and
// the exception reaches the caller of Synchronize, unless the window thread had already taken the
// call. Once this returns, the previous hook is no longer running and will not be called again.
void SetWakeWindowThread(std::function<void(TThread*)> hook);

// Whether the calling thread is the window thread, which is the process's main thread.
bool IsWindowThread();

// Whether the calling thread is the window thread and is running, now, a call that `thread`
// handed over: `thread` cannot go on before that call returns.
bool HandOverRunning(const TThread* thread);

// The thread class's side of the hand-over.

// Queues method for the window thread, wakes it and blocks until it has run there; raises again
// the exception object it raised. On the window thread itself, runs method at once.
void SynchronizeWaiting(TThread* thread, const std::function<void()>& method);

// Signalled each time a call is queued and each time a thread finishes; reset by CheckSynchronize.
TEvent& HandOverEvent();
