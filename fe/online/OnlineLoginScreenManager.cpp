/*
 * Decides which online account page comes after which. The constructor fills a linked list with
 * one row per page, and a row holds two rule functions that read the manager's public fields and
 * return the package to go to. Next and Back both go through Follow, which runs the current row's
 * rule, switches the package and destroys the manager at an exit. Create has to run first, and
 * Destroy leaves the global null, so it must be tested before use.
 */
#include "fe/online/OnlineLoginScreenManager.h"

#include "base/MemoryPool.h"
#include "base/bString.h"
#include "base/core/SysTrace.h"
#include "feng/FEngine.h"

#include <cstring>

OnlineLoginScreenManager *gOnlineLoginScreenManager = nullptr;
void (*gOnlinePrepareTerms)() = nullptr;

namespace
{

const char *ShowTerms()
{
    if (gOnlinePrepareTerms != nullptr)
        gOnlinePrepareTerms();
    return OL_TERMS_PACKAGE;
}

const char *LoginNext(OnlineLoginScreenManager *m)
{
    // A stored login goes to the terms only while TermsRequired is set; otherwise it falls through
    // to persona selection.
    if (m->Choice == OL_CHOICE_CREATE || (m->Choice == OL_CHOICE_STORED && m->TermsRequired))
        return ShowTerms();
    if (m->Choice == OL_CHOICE_EXISTING)
        return OL_USE_EXISTING_PACKAGE;
    return OL_SELECT_PERSONA_PACKAGE;
}

// The terms page can lead back to the page that ran into them. With TermsRequired 1, CreateMode 3
// gives the login page and 2 the existing-account page; with TermsRequired 0 the mode is ignored
// and account creation follows.
const char *TermsNext(OnlineLoginScreenManager *m)
{
    if (!m->TermsRequired)
        return OL_CREATE_USER_PACKAGE;
    if (m->CreateMode == 2)
        return OL_USE_EXISTING_PACKAGE;
    if (m->CreateMode == 3)
        return OL_LOGIN_PACKAGE;
    return OL_CREATE_USER_PACKAGE;
}

const char *UseExistingNext(OnlineLoginScreenManager *m)
{
    return m->TermsRequired ? ShowTerms() : OL_SELECT_PERSONA_PACKAGE;
}

const char *ToLogin(OnlineLoginScreenManager *)
{
    return OL_LOGIN_PACKAGE;
}
const char *ToNetSelect(OnlineLoginScreenManager *)
{
    return OL_NET_SELECT_PACKAGE;
}
const char *ToMainMenu(OnlineLoginScreenManager *)
{
    return OL_BACK_EXIT_PACKAGE;
}
const char *ToOnlineMain(OnlineLoginScreenManager *)
{
    return OL_MAIN_PACKAGE;
}
const char *ToPersona(OnlineLoginScreenManager *)
{
    return OL_SELECT_PERSONA_PACKAGE;
}

} // namespace

OnlineLoginScreenManager::OnlineLoginScreenManager()
{
    Add(OL_ISP_CONNECT_PACKAGE, ToLogin, ToNetSelect);
    Add(OL_LOGIN_PACKAGE, LoginNext, ToMainMenu);
    Add(OL_TERMS_PACKAGE, TermsNext, ToLogin);
    Add(OL_SELECT_PERSONA_PACKAGE, ToOnlineMain, ToLogin);
    Add(OL_CREATE_USER_PACKAGE, ToPersona, ToLogin);
    Add(OL_USE_EXISTING_PACKAGE, UseExistingNext, ToLogin);
}

OnlineLoginScreenManager::~OnlineLoginScreenManager()
{
    for (LoginFlowRow *row = Head; row != nullptr;)
    {
        LoginFlowRow *next = row->Next;
        delete row;
        row = next;
    }
}

void OnlineLoginScreenManager::Add(const char *package, LoginFlowRule next, LoginFlowRule back)
{
    // A package has at most one row; the first one added wins.
    if (Find(package) != nullptr)
        return;
    // The initializers follow the field order of LoginFlowRow. Package is kept as a pointer, so
    // the string must outlive the row.
    LoginFlowRow *row = new ("LoginFlowRow") LoginFlowRow{nullptr, Tail, package, next, back};
    if (Tail != nullptr)
        Tail->Next = row;
    else
        Head = row;
    Tail = row;
}

OnlineLoginScreenManager *OnlineLoginScreenManager::Create(const char *callingPackage)
{
    Destroy();
    OnlineLoginScreenManager *m = new ("OnlineLoginScreenManager") OnlineLoginScreenManager();
    m->Current = m->Find(OL_ISP_CONNECT_PACKAGE);
    gOnlineLoginScreenManager = m;
    SysTracePrint(SYS_TRACE_FE, "ONLINE LOGIN: from %s\n", callingPackage != nullptr ? callingPackage : "-");
    if (callingPackage != nullptr)
        FEngSwitchPackage(callingPackage, OL_ISP_CONNECT_PACKAGE, nullptr);
    return m;
}

void OnlineLoginScreenManager::Destroy()
{
    delete gOnlineLoginScreenManager;
    gOnlineLoginScreenManager = nullptr;
}

LoginFlowRow *OnlineLoginScreenManager::Find(const char *package) const
{
    if (package == nullptr)
        return nullptr;
    for (LoginFlowRow *row = Head; row != nullptr; row = row->Next)
        if (bStrICmp(row->Package, package) == 0)
            return row;
    return nullptr;
}

int OnlineLoginScreenManager::Follow(bool forward)
{
    if (Current == nullptr)
        return 0;
    const char *from = Current->Package;
    const char *to = forward ? Current->NextRule(this) : Current->BackRule(this);
    // Current turns null when the target has no row, as with UI_OLNetSelect.fng; a later call then
    // returns 0 at the check above.
    Current = Find(to);
    SysTracePrint(SYS_TRACE_FE, "ONLINE LOGIN: %s -> %s\n", from, to);
    FEngSwitchPackage(from, to, nullptr);
    // The comparison result doubles as the return value: zero means the exit was reached.
    const int goesOn = bStrICmp(to, forward ? ForwardExit : BackExit);
    if (goesOn == 0)
        Destroy(); // this object is gone from here on
    return goesOn;
}

int OnlineLoginScreenManager::Next()
{
    return Follow(true);
}

int OnlineLoginScreenManager::Back()
{
    return Follow(false);
}
