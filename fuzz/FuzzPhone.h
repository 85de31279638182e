#pragma once
// The career's phone for the fuzz targets built over the clang copy of the libraries: the demo's
// mailbox and message packages (and, when asked, its dialogs) in a running front end with the
// phone's screens registered; the phone opened on the career's mailbox and driven with the pad:
// every category both ways, the rows down and up, a message opened, its text scrolled and left
// back to the mailbox, a message deleted with the question answered yes, and back until the
// phone closes, a frame after each press. The phone's screens must keep their category, row and
// scroll inside their lists, the mailbox its counts, and the phone must close within the presses;
// the questions it asked are then taken down.
#include "fe/career/CareerSaveData.h"
#include "fe/career/screens/SMSPhone.h"
#include "feng/FEMessages.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"
#include "feng/tests/FEngTestData.h"
#include "runstate/FrameClock.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoFrontEndData.h"

#include <cstdlib>

class FuzzPhone
{
  public:
    // The phone's two packages (with the dialogs when `dialogs`) into the front end; its screens
    // registered. The front-end engine runs already.
    void AddPackages(bool dialogs)
    {
        ChunkWriter w;
        AddDemoFrontEndPackage(w, kSMSMailboxPackage);
        AddDemoFrontEndPackage(w, kSMSMessagePackage);
        if (dialogs)
            AddDemoDialogPackages(w);
        Files.Register(w);
        RegisterPhoneScreens();
    }

    // The phone opened on TheCareerSaveData's mailbox, driven (see the top) and closed.
    static void Drive()
    {
        ThePhone = PhoneState{PHONE_CLOSED, nullptr, 1, nullptr};
        OpenPhone();
        Frame();
        static const uint32_t presses[] = {
            FE_PAD_RIGHT,  FE_PAD_RIGHT,  FE_PAD_RIGHT,    FE_PAD_RIGHT,  FE_PAD_RIGHT,  FE_PAD_LEFT,
            FE_PAD_LEFT,   FE_PAD_LEFT,   FE_PAD_LEFT,     FE_PAD_LEFT,   FE_PAD_DOWN,   FE_PAD_DOWN,
            FE_PAD_UP,     FE_PAD_ACCEPT, FE_PAD_DOWN,     FE_PAD_DOWN,   FE_PAD_UP,     FE_PAD_BACK,
            SMS_MSG_DELETE, FE_PAD_DOWN,  SMS_MSG_DELETE,  FE_PAD_RTRIGGER, FE_PAD_ACCEPT, FE_PAD_BACK,
            FE_PAD_BACK,   FE_PAD_BACK,   FE_PAD_BACK,     FE_PAD_BACK,
        };
        for (uint32_t press : presses)
        {
            if (ThePhone.Mode == PHONE_CLOSED)
                break;
            Press(press);
            Check();
        }
        if (ThePhone.Mode != PHONE_CLOSED)
            std::abort();
        Frame();
        // The questions answered stay up (their screens are not driven): taken down, so that the
        // front end is left as it was found.
        for (int i = 0; i < 8 && FEngGetFirstActivePackage() != nullptr; i++)
        {
            FEngPopPackage(FEngGetFirstActivePackage()->Name);
            Frame();
        }
        if (FEngGetFirstActivePackage() != nullptr)
            std::abort();
    }

  private:
    // A frame; the presses after it come in a later frame than the screens it made.
    static void Frame()
    {
        TheFrameClock.TimeStep = 0.01f;
        FrontEndTick();
        gFEngine->DispatchMessages();
        TheFrameClock.RealFrameCounter++;
    }
    // A press to the phone's screen on top; a question it asks is answered with its first button.
    static void Press(uint32_t message)
    {
        MenuScreen *screen = FEngFindMenuScreen(kSMSMessagePackage);
        if (screen == nullptr)
            screen = FEngFindMenuScreen(kSMSMailboxPackage);
        if (screen == nullptr)
            std::abort();
        screen->NotificationMessage(message, nullptr, 1, nullptr);
        if (gFECurrentDialog.Handle != 0)
        {
            const uint32_t yes = gFECurrentDialog.Message[gFECurrentDialog.ButtonCount == 1 ? 2 : 0];
            FEResetDialogs();
            screen->NotificationMessage(yes, nullptr, 1, nullptr);
        }
        Frame();
    }
    static void Check()
    {
        const SMSMailbox &mailbox = TheCareerSaveData.Mailbox;
        if (mailbox.Count < 0 || mailbox.Count > SMS_MAILBOX_ENTRIES || mailbox.UnreadCount != mailbox.CountUnread(false))
            std::abort();
        // The remembered category may be a record's own (any byte): the mailbox takes 1 for one out of range.
        if (ThePhone.Mode < PHONE_CLOSED || ThePhone.Mode > PHONE_MAILBOX)
            std::abort();
        if (const SMSMailboxViewer *box = dynamic_cast<SMSMailboxViewer *>(FEngFindMenuScreen(kSMSMailboxPackage)))
        {
            if (box->Category < 1 || box->Category > SMS_MAILBOX_CATEGORIES || box->RowCount < 0 ||
                box->RowCount > mailbox.Count || (box->RowCount > 0 && (box->Current < 0 || box->Current >= box->RowCount)) ||
                box->Top < 0 || box->Top > box->Current)
                std::abort();
            for (int i = 0; i < box->RowCount; i++)
                if (box->Rows[i] < mailbox.Entries || box->Rows[i] >= mailbox.Entries + mailbox.Count)
                    std::abort();
        }
    }

    FEngTestFiles Files;
};
