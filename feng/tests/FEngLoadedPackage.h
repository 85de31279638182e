#pragma once
// A package for tests that place screens and widgets on objects: its objects are described (named,
// typed, placed by top-left and size, with the scripts the widgets start, some of them buttons),
// written as a package file by the package writer, registered as a bundle's chunk is, and pushed
// onto the front-end engine's stack as the game opens a package. The engine is started when none
// runs and shut down again with the package. Strings measure 1 x 1 before their Size scales them,
// so a String's Size is its box. Script starts are counted while the package lives.
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngScriptStarts.h"
#include "feng/tests/FEngTestData.h"
#include "feng/tests/FEngTestObjects.h"

#include <string>
#include <vector>

class FEngLoadedPackage
{
public:
    explicit FEngLoadedPackage(const char *name, uint32_t controlMask = 1) : mName(name), mControlMask(controlMask)
    {
        Desc.Name = mName;
        // Every object gets the 84-byte property block of an Image (texture corners included).
        for (uint32_t type = 1; type <= 11; type++)
            Desc.TypeSizes.push_back({type, type == 9 || type == 10 ? FEngDefaultTypeSize(type) : 84u});
        mMeasure = gFEngStringMeasure;
        gFEngStringMeasure = FEngTestObjects::UnitMeasure;
    }
    ~FEngLoadedPackage()
    {
        Unload();
        gFEngStringMeasure = mMeasure;
    }
    FEngLoadedPackage(const FEngLoadedPackage &) = delete;
    FEngLoadedPackage &operator=(const FEngLoadedPackage &) = delete;

    // Describes an object whose top-left is (x, y) and size w x h, white and shown, with the
    // widgets' scripts; its index (in the order of description) finds it after the load.
    int Add(const char *name, uint32_t type, float x, float y, float w, float h, bool button = false)
    {
        const int index = (int)Desc.Objects.size();
        std::vector<std::string> scripts(std::begin(FEngTestObjects::kScripts), std::end(FEngTestObjects::kScripts));
        Desc.Objects.push_back(FEngPlacedObject(type, (uint32_t)index + 1, name, x, y, w, h, scripts, button));
        return index;
    }
    int Image(const char *name, float x = 0, float y = 0, float w = 10, float h = 10, bool button = false)
    {
        return Add(name, FE_OBJECT_IMAGE, x, y, w, h, button);
    }
    int String(const char *name, float x = 0, float y = 0, float w = 10, float h = 10)
    {
        return Add(name, FE_OBJECT_STRING, x, y, w, h);
    }

    // Writes the package file, registers it and pushes the package; the built package (null when
    // it was not built). A package loaded before is closed first, so its objects go.
    FEPackage *Load()
    {
        Register();
        FEngPushPackage(mName.c_str(), nullptr, mControlMask, nullptr);
        return Package();
    }
    // Writes and registers the package file only, for a test whose game code pushes the package.
    void Register()
    {
        Unload();
        if (gFEngine == nullptr)
        {
            InitFrontEndEngine();
            mOwnEngine = true;
        }
        FEngCountButtons(Desc);
        mFiles.Add(Desc);
        mLoaded = true;
    }
    // Pops the package and unregisters its file.
    void Unload()
    {
        if (!mLoaded)
            return;
        if (gFEngine != nullptr)
            FEngPopPackage(mName.c_str());
        mFiles.Clear();
        if (mOwnEngine)
            ShutdownFrontEndEngine();
        mOwnEngine = false;
        mLoaded = false;
    }

    const char *Name() const { return mName.c_str(); }
    FEPackage *Package() const { return mLoaded ? FEngFindPackage(mName.c_str()) : nullptr; }
    // The object described at the index; null before the load.
    FEObject *At(int index) const
    {
        const FEPackage *p = Package();
        return p != nullptr ? FEFindObjectByGUID(p, (uint32_t)index + 1) : nullptr;
    }
    // The package's first object of the name (groups searched depth first); null when none.
    FEObject *Find(const char *name) const
    {
        const FEPackage *p = Package();
        return p != nullptr ? FEFindObject(p, FEHashUpper(name)) : nullptr;
    }
    // The number of times the script was started on the object since the package was made.
    int Starts(const FEObject *o, const char *script) const { return mStarts.Count(o, script); }

    FEngPackageDesc Desc;

private:

    std::string mName;
    uint32_t mControlMask;
    FEngTestFiles mFiles;
    FEngScriptStarts mStarts;
    FEngStringMeasure mMeasure = nullptr;
    bool mOwnEngine = false;
    bool mLoaded = false;
};
