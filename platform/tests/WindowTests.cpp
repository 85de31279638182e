/*
 * Exercises window messages, window classes and the queue they share. TestProc is the procedure of
 * the windows made here, given directly or through a class; it counts destroy and close messages
 * in two globals and answers one user message with a sum. The queue outlives a single test, so
 * each test drains it first and then posts, peeks and dispatches by hand.
 */
#include <gtest/gtest.h>

#include "platform/Window.h"

namespace
{
int gDestroyed;
int gClosed;

// Returning the sum for PLATFORM_MSG_FIRST_USER lets a test see that both parameters and the
// result pass through the dispatch. Destroy and close are counted and still go on to the default
// procedure.
int64_t TestProc(PlatformWindow window, uint32_t message, uint64_t param1, int64_t param2)
{
    if (message == PLATFORM_MSG_DESTROY) gDestroyed++;
    if (message == PLATFORM_MSG_CLOSE) gClosed++;
    if (message == PLATFORM_MSG_FIRST_USER) return (int64_t)param1 + param2;
    return PlatformDefaultWindowProc(window, message, param1, param2);
}

void DrainQueue()
{
    PlatformMessage m;
    while (PlatformPeekMessage(&m, true)) {}
}

TEST(WindowTest, MessagesArriveInOrderAndGoToTheirWindow)
{
    DrainQueue();
    PlatformWindow window = PlatformCreateWindow("GameFrame", "test", 640, 480, TestProc);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(PlatformPostMessage(window, PLATFORM_MSG_FIRST_USER, 40, 2));
    EXPECT_TRUE(PlatformPostMessage(window, PLATFORM_MSG_CLOSE, 0, 0));

    PlatformMessage m;
    ASSERT_TRUE(PlatformPeekMessage(&m, false));  // peeking leaves it queued
    EXPECT_EQ(m.Message, (uint32_t)PLATFORM_MSG_FIRST_USER);
    ASSERT_TRUE(PlatformPeekMessage(&m, true));
    // 40 and 2 were posted as the parameters, so TestProc's sum of 42 comes back as the result of
    // the dispatch.
    EXPECT_EQ(PlatformDispatchMessage(&m), 42);
    ASSERT_TRUE(PlatformPeekMessage(&m, true));
    PlatformDispatchMessage(&m);
    EXPECT_EQ(gClosed, 1);
    EXPECT_FALSE(PlatformPeekMessage(&m, true));

    PlatformDestroyWindow(window);
    EXPECT_EQ(gDestroyed, 1);
}

TEST(WindowTest, DestroyDropsTheWindowsMessagesAndQuitIsQueuedOnce)
{
    DrainQueue();
    PlatformWindow window = PlatformCreateWindow("GameFrame", "test", 640, 480, TestProc);
    ASSERT_NE(window, nullptr);
    PlatformPostMessage(window, PLATFORM_MSG_PAINT, 0, 0);
    PlatformDestroyWindow(window);
    // The window is gone, so a post to its old handle has to be refused and must leave nothing in
    // the queue.
    EXPECT_FALSE(PlatformPostMessage(window, PLATFORM_MSG_PAINT, 0, 0));
    PlatformPostQuitMessage(7);
    // A quit is already waiting, so this one is dropped and the code read below is the first one,
    // 7.
    PlatformPostQuitMessage(8);

    PlatformMessage m;
    ASSERT_TRUE(PlatformPeekMessage(&m, true));
    EXPECT_EQ(m.Message, (uint32_t)PLATFORM_MSG_QUIT);
    EXPECT_EQ(m.Window, nullptr);
    EXPECT_EQ(m.Param1, 7u);
    EXPECT_EQ(PlatformDispatchMessage(&m), 0);  // no window to take it
    EXPECT_FALSE(PlatformPeekMessage(&m, true));
}

// A class lends its procedure to windows made without one, is registered
// once, and stays while a window of it lives.
TEST(WindowTest, ClassesAreRegisteredOnceAndUnregisteredWhenNoWindowOfThemLives)
{
    DrainQueue();
    // Windows of other tests count their destruction through TestProc too, so the count starts
    // again here.
    gDestroyed = 0;
    ASSERT_TRUE(PlatformRegisterWindowClass("Probe Class", 0x40, TestProc));
    EXPECT_FALSE(PlatformRegisterWindowClass("Probe Class", 0, nullptr));
    EXPECT_TRUE(PlatformIsWindowClassRegistered("Probe Class"));
    // With no procedure given, the window takes the class's TestProc, which the destroy count
    // below confirms.
    PlatformWindow window = PlatformCreateWindow("Probe Class", "probe", 100, 100, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(PlatformFindWindow("Probe Class", nullptr), window);
    // A title, when given, has to match as well: this window is called "probe".
    EXPECT_EQ(PlatformFindWindow("Probe Class", "other"), nullptr);
    EXPECT_FALSE(PlatformUnregisterWindowClass("Probe Class")) << "a window of the class lives";
    PlatformDestroyWindow(window);
    EXPECT_EQ(gDestroyed, 1) << "the class's procedure got the destroy message";
    EXPECT_EQ(PlatformFindWindow("Probe Class", nullptr), nullptr);
    EXPECT_TRUE(PlatformUnregisterWindowClass("Probe Class"));
    EXPECT_FALSE(PlatformUnregisterWindowClass("Probe Class"));
    EXPECT_FALSE(PlatformIsWindowClassRegistered("Probe Class"));
}

TEST(WindowTest, FullQueueRefusesMoreMessages)
{
    DrainQueue();
    PlatformWindow window = PlatformCreateWindow("GameFrame", "test", 640, 480, TestProc);
    ASSERT_NE(window, nullptr);
    // The limit of 1000 ends the loop if the queue never refuses; the test then fails on the upper
    // bound.
    int posted = 0;
    while (PlatformPostMessage(window, PLATFORM_MSG_PAINT, 0, 0) && posted < 1000) posted++;
    EXPECT_GT(posted, 0);
    EXPECT_LT(posted, 1000);
    PlatformDestroyWindow(window);
    PlatformMessage m;
    // All the messages in the full queue belonged to the destroyed window, so it must be empty
    // now.
    EXPECT_FALSE(PlatformPeekMessage(&m, true));
}
}  // namespace
