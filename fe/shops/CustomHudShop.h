#pragma once
// The custom HUD shop, opened as an overlay of the accessory menu: "UI_CustomHUDOverlay.fng" lists
// the tachometer styles and pushes "UI_ChooseCustomHUD.fng" beside itself, which previews the
// highlighted style on the race tachometer and, once a style with colours is accepted, lets the
// player pick its backing, character and needle colours from swatches before the purchase.
#include "fe/shops/IcePartsBrowser.h"
#include "feng/screens/MenuScreen.h"

#include <cstdint>

struct CarPart;
struct FEObject;
struct ResourceFile;

#define HUD_BROWSER_PACKAGE "UI_CustomHUDOverlay.fng"
#define HUD_CUSTOMIZER_PACKAGE "UI_ChooseCustomHUD.fng"
#define HUD_TEXTURE_FILE "GLOBAL\\HUD_CustomTextures_ALL.bin"

enum
{
    HUD_STATE_CHOSEN = 0,   // colours chosen: the purchase dialog
    HUD_STATE_STYLE = 1,
    HUD_STATE_BACKING = 2,
    HUD_STATE_CHARACTER = 3,
    HUD_STATE_NEEDLE = 4,
    HUD_SWATCHES = 13,
    HUD_TEXTURE_CATEGORY = 2,
};

enum : uint32_t
{
    HUD_MESSAGE_CHOOSE_COLOURS = 0xFD7C68D8u,
    HUD_MESSAGE_COLOURS_CHOSEN = 0x9E382ECDu,
    HUD_MESSAGE_SHOW_PANEL = 0x0153E234u,
    HUD_ATTRIB_INDEX = 0x311151F8u, // "HUDINDEX"
};

// The HUD shop's stage (HUD_STATE_*), shared by its two screens.
extern int32_t gHudShopState;

class CustomHUD_Browser : public IcePartsBrowser
{
  public:
    explicit CustomHUD_Browser(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void UpdateTexts() override;
    void BuildStyleList();

    uint8_t colourChoiceOpen = 0;
    uint8_t armed = 0;
    uint8_t leaving = 0;

  private:
    void OfferStyle();
    void FitStyle(bool buy);
    void UndimAll();
};

// One colour stage of the customiser: the swatches offered, the current one and the index chosen.
struct HudColourStage
{
    struct Entry
    {
        const CarPart *Part;
        int32_t Slot;
        FEObject *Swatch;
    };
    Entry Entries[HUD_SWATCHES];
    int32_t Count;
    int32_t Current;  // -1 none
    int32_t Selected; // 1-based
};

class HUD_Customizer : public MenuScreen
{
  public:
    explicit HUD_Customizer(const FEScreenCreateData *data);
    ~HUD_Customizer() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    void ShowStylePreview(int style);
    void UpdateStageTitle();
    void ShowColourStage(int stage);
    void MoveSwatch(int direction);
    // Colours the preview objects of a stage's state (2..4) and, with `store`, keeps the colour
    // and the stage's current part as that colour of the HUD.
    void ApplyColour(int state, uint32_t argb, bool store);
    void ShowColourPanel();
    void HideColourPanel();

    ResourceFile *TextureLoad = nullptr;
    int32_t PendingLoads = 0;
    uint8_t loaded = 0;
    int32_t ShownStyle = -1;
    int32_t SwatchIndex = 1;
    FEObject *Marker = nullptr;
    HudColourStage Stages[3] = {};
    float MarkerOffsetX = 21.0f, MarkerOffsetY = 130.0f;
    uint8_t colourPanelActive = 0;
    FEObject *LeftArrow = nullptr;
    FEObject *RightArrow = nullptr;

  private:
    static void OnTexturesLoaded(void *screen);
    uint32_t StoredColour(int state) const;
    void MoveMarker(int stage);
};

MenuScreen *CreateCustomHUD_Browser(const FEScreenCreateData *data);
MenuScreen *CreateHUD_Customizer(const FEScreenCreateData *data);
