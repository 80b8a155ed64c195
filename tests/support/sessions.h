// Painting sessions a test makes for itself: each as a new window process
// starts one (create_session), ended when the pointer goes. Link vp_session.
#ifndef TESTS_SUPPORT_SESSIONS_H
#define TESTS_SUPPORT_SESSIONS_H

#include <memory>

#include "painter/session/session.h"

struct SessionDeleter {
    void operator()(Session* session) const { destroy_session(session); }
};

typedef std::unique_ptr<Session, SessionDeleter> SessionPtr;

inline SessionPtr new_session()
{
    return SessionPtr(create_session());
}

#endif
