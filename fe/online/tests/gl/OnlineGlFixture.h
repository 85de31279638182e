#pragma once
// What the online pages' drawn tests share: the shell's fonts and button textures, the white of
// plain images (the global pack's in the game) and the disc of round lights, the demo packages a test names with the dialog
// packages, and the online screens registered; at the end the packages go, with the screen
// registrations, the screen links, the language and the game mode.
#include "fe/shell/tests/gl/ShellGlHelpers.h"

#include "fe/online/OnlineScreens.h"
#include "feng/FEDatabase.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/LocalisedText.h"
#include "render/tests/gl/ReferenceImage.h"
#include "tools/DemoFrontEndData.h"

#include <initializer_list>
#include <vector>

namespace onlinegl
{

class OnlineGlFixture : public shellgl::ShellGlFixture
{
  protected:
    // The renderer and front end started, the packages named and the dialogs loaded, the online
    // screens registered and, with links, the online screen links installed.
    void SetUpPages(std::initializer_list<const char *> packages, bool links)
    {
        ShellGlFixture::SetUp();
        ChunkWriter w;
        AddButtonsAndFonts(w);
        RegisterWhiteTexture();
        RegisterTextures({DemoDiscTexture()});
        for (const char *package : packages)
            AddDemoFrontEndPackage(w, package);
        AddDemoDialogPackages(w);
        Files.Register(w);
        FEScreenClearRegistrations();
        RegisterOnlineScreens();
        if (links)
            InstallOnlineScreenLinks();
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        FEScreenClearRegistrations();
        ResetFEScreenLinks();
        SetCurrentLanguage(-1);
        Language.reset();
        TheFEDatabase.GameMode = 0;
        ShellGlFixture::TearDown();
    }
};

// The frame against its reference image (tests/data/<name>.png): equal on the software rasteriser,
// within the renderer's tolerance on another driver (render/tests/gl/ReferenceImage.h).
inline void ExpectMatchesPageReference(const ImageData &image, const char *name)
{
    ExpectMatchesReferenceIn(VX_ONLINE_TEST_DATA, image, name);
}

// An object's rectangle on the 640 x 480 frame (the packages' origin at its centre).
inline bool ScreenRect(const FEObject *o, int *x0, int *y0, int *x1, int *y1)
{
    float l, t, r, b;
    if (o == nullptr || !FEngGetObjectRect(o, &l, &t, &r, &b))
        return false;
    *x0 = (int)(l + 320.0f + 0.5f), *y0 = (int)(t + 240.0f + 0.5f);
    *x1 = (int)(r + 320.0f + 0.5f), *y1 = (int)(b + 240.0f + 0.5f);
    return true;
}

} // namespace onlinegl
