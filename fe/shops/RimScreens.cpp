/*
 * Lets the player pick a rim in three steps: a brand, a model of that brand, then a size of that
 * model. ChooseRimBrand writes the brand to TheShopSession.rimBrand and goes forward; RimsBrowser
 * reads it, groups the matching wheel parts into models and opens a second list for the sizes.
 * Moving through models or sizes previews a part in the session, and the owned car changes when a
 * dialog's answer reaches FitRim. Both screens leave in two stages: a press starts the exit
 * script, and FE_MESSAGE_EXIT_COMPLETE then acts on the message remembered from that press.
 */
#include "fe/shops/RimScreens.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/bString.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "customization/shops/PartLists.h"
#include "customization/shops/RimBrands.h"
#include "customization/shops/ShopPartQuestions.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerUnlocks.h"
#include "fe/garage/GarageMainScreen.h"
#include "fe/shops/ShopCategoryItems.h"
#include "fe/shops/ShopScreenDialogs.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "runstate/FrameClock.h"

#include <initializer_list>

namespace
{

const uint32_t kModelIcon = 0x0294D2A3u, kSizeIcon = 0x73C4EC2Du;
const uint32_t kSizeName = 0xD28B9316u, kPrice = 0x0380B632u;
const uint32_t kArrowAnimation = 0xDF422345u, kSizePanel = 0xA936C3A2u, kSizePanel2 = 0x89782734u;
const uint32_t kShoulderHint = 0x55C171E2u;
const uint32_t kSizeHelp = 0x43A05263u, kModelHelp = 0x7A4C4AB2u;
// Inside the size list of the rims browser, a mouse click on either of these objects is dropped,
// just like one on the side bar's arrows.
const uint32_t kMouseIgnored[] = {0x688A1551u, 0x3FBB7A4Eu};
const uint32_t kBuyImage = 0x38E39AD7u;
const int kSoundSizeBack = 6, kSoundSizeForward = 7, kSoundConfirm = 8;
const int kSoundEnterSizes = 4, kSoundLeaveSizes = 5;

bool IsExitRunning(const char *package)
{
    return FEngIsScriptRunningHash(package, RIM_MAIN_GROUP, RIM_EXIT_SCRIPT);
}

// Safe to call again while the script runs: the running exit is left alone and does not start
// over.
void StartExit(const char *package)
{
    if (!IsExitRunning(package))
        FEngSetScriptHash(package, RIM_MAIN_GROUP, RIM_EXIT_SCRIPT, true);
}

int CarType()
{
    return TheShopSession.ownedRide.GetCarType();
}

// Calls `visit` for each wheel part of slot 29 of the car's type in database order.
template <typename Visit> void ForEachRim(Visit visit)
{
    // Without a valid car type the walk visits no part, so the brands count zero rims and the
    // model list stays empty.
    const int carType = CarType();
    if (carType < 0)
        return;
    // The slot search can be wider than wheels, so each part found is also compared with the part
    // type that belongs to the slot.
    const int wheelType = GetPartTypeForSlot(CARSLOT_FRONT_WHEEL);
    for (const CarPart *part = TheCarPartDatabase.FindPart(carType, CARSLOT_FRONT_WHEEL, 0, nullptr, -1);
         part != nullptr; part = TheCarPartDatabase.FindNextPart(part, carType, CARSLOT_FRONT_WHEEL, 0, -1))
        if (part->GetPartType() == wheelType)
            visit(part);
}

// The rim's own shop: fitted to both wheels of the owned car, shown, stored and metered.
void FitRim(const CarPart *part)
{
    TheShopSession.Install(CARSLOT_FRONT_WHEEL, part);
}

// The camera view depends on the slot alone, so callers may pass a null part.
void ShowWheelView(const CarPart *part)
{
    (void)part;
    gCustomizationLinks.SetGarageCameraView(CARSLOT_FRONT_WHEEL, 0, 0, 0);
}

} // namespace

// Serves as an entry of both screens. For a brand, the key is its icon hash and the part list
// stays empty; for a model, the key is the hash of the rim's name and the list holds its sizes.
RimsCategory::RimsCategory(uint32_t icon, uint32_t label, uint32_t brand, uint32_t key)
    : IconOption(icon, label, 0, (int32_t)key), Key(key), Brand(brand)
{
}

// Drops the list's nodes. The parts they refer to come from the car part database and are not
// deleted.
RimsCategory::~RimsCategory()
{
    Parts.Clear();
}

// Gives null when the entry holds no parts, as a brand entry does.
const CarPart *RimsCategory::FirstPart() const
{
    const bPNode *node = Parts.GetHead();
    return node != Parts.EndOfList() ? (const CarPart *)node->Object : nullptr;
}

// Compares pointers, not names or sizes. The list never receives a null part, so asking for null
// gives false; PreviewModel counts on this when no rim is remembered.
bool RimsCategory::HasPart(const CarPart *part) const
{
    for (const bPNode *node = Parts.GetHead(); node != Parts.EndOfList(); node = node->GetNext())
        if ((const CarPart *)node->Object == part)
            return true;
    return false;
}

MenuScreen *CreateChooseRimBrand(const FEScreenCreateData *data)
{
    return new ("ChooseRimBrand") ChooseRimBrand(data);
}

MenuScreen *CreateRimsBrowser(const FEScreenCreateData *data)
{
    // The false makes the browser take its brand from the session instead of the fixed spinner
    // brand.
    return new ("RimsBrowser") RimsBrowser(data, false);
}

MenuScreen *CreateChooseSpinnerBrand(const FEScreenCreateData *data)
{
    return new ("ChooseSpinnerBrand") ChooseSpinnerBrand(data);
}

// ---------------------------------------------------------------------------------------------
// The brand screen.

ChooseRimBrand::ChooseRimBrand(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    Setup();
}

void ChooseRimBrand::Setup()
{
    BuildBrandList();
}

// Walks the car's rims once per brand to count those that match, and locks a brand with none. The
// entry's key is its icon hash; the brand itself is kept in the Brand field, which the screen
// compares and stores.
void ChooseRimBrand::AddBrand(uint32_t brand, uint32_t icon, uint32_t label)
{
    int count = 0;
    const int carType = CarType();
    ForEachRim([&](const CarPart *part) { count += RimMatchesBrand(carType, part, brand) ? 1 : 0; });
    RimsCategory *entry = new ("RimsCategory") RimsCategory(icon, label, brand, icon);
    if (entry == nullptr)
        return;
    // The stock brand stays open even with a count of 0, because pressing it looks up the stock
    // part directly and does not lead to the model list.
    entry->Locked = count == 0 && brand != RIM_BRAND_STOCK ? 1 : 0;
    AddOption(entry);
}

// Adds the brands, then picks the starting one: the stored brand if there is one, else the brand
// of the rim on the owned car, else the first entry.
void ChooseRimBrand::BuildBrandList()
{
    int count = 0;
    const RimBrandEntry *list = GetRimBrandList(CarType(), &count);
    for (int i = 0; i < count; i++)
        AddBrand(list[i].Brand, list[i].Icon, list[i].Label);
    const CarPart *owned = TheShopSession.ownedRide.GetPart(CARSLOT_FRONT_WHEEL);
    // A stored value of 0 means no brand is remembered. Going forward stores the chosen brand, so
    // on return from the models that brand wins over the one fitted to the car.
    if (owned != nullptr && owned->GetBaseNameKey() != 0 && FEScreenGetValue(PackageName) == 0)
        FEScreenSetValue(PackageName, (int)owned->GetBaseNameKey());
    const uint32_t remembered = (uint32_t)FEScreenGetValue(PackageName);
    IconOption *start = Scroller.First();
    // Positions start at 1. The loop does not stop at a match, so the last of several equal brands
    // would be taken.
    for (int i = 1; remembered != 0 && i <= Scroller.Count(); i++)
    {
        RimsCategory *entry = static_cast<RimsCategory *>(Scroller.ItemAt(i));
        if (entry->Brand == remembered)
            start = entry;
    }
    if (start != nullptr)
        Scroller.SetCurrent(start);
    UpdateHeaderTexts();
}

void ChooseRimBrand::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    ShopSession &session = TheShopSession;
    // Once the exit script runs, another press could change the remembered message and with it the
    // direction of leaving.
    if ((message == FE_MESSAGE_PAD_BACK || message == FE_MESSAGE_BUTTON_PRESSED) && IsExitRunning(PackageName))
        return;
    // Read before the base class handles the message, so that the exit below is judged by the
    // press that began it.
    const uint32_t started = RememberedMessage;
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    RimsCategory *current = Current();
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
        if (current == nullptr || current->Locked)
            break;
        if (current->Brand == RIM_BRAND_STOCK)
        {
            // The stock rims are fitted here, free, after a question; nothing moves on.
            RememberedMessage = 0;
            const CarPart *stock = FindFirstUnlockedStockPart(CARSLOT_FRONT_WHEEL);
            // With no unlocked stock part the question is still asked, and its yes then fits
            // nothing.
            if (stock != nullptr && session.ownedRide.GetPart(CARSLOT_FRONT_WHEEL) == stock)
            {
                ShowShopNotice(PackageName, RIM_TEXT_ALREADY_FITTED, RIM_MESSAGE_NOTICE_DONE);
                SetDismissedByOtherDialogMsg(RIM_MESSAGE_NOTICE_DONE);
            }
            else
            {
                ShowShopQuestion(PackageName, RIM_TEXT_FIT_STOCK, RIM_MESSAGE_FIT_STOCK, RIM_MESSAGE_STAY);
                SetDismissedByOtherDialogMsg(RIM_MESSAGE_STAY);
            }
            StartDim();
            break;
        }
        StartExit(PackageName);
        break;
    case FE_MESSAGE_PAD_BACK:
        // Remembered so that FE_MESSAGE_EXIT_COMPLETE knows to go back and not forward.
        RememberedMessage = FE_MESSAGE_PAD_BACK;
        StartExit(PackageName);
        break;
    case RIM_MESSAGE_FIT_STOCK:
        if (const CarPart *stock = FindFirstUnlockedStockPart(CARSLOT_FRONT_WHEEL))
            FitRim(stock);
        StopDim();
        break;
    case RIM_MESSAGE_STAY:
    case RIM_MESSAGE_NOTICE_DONE:
    case RIM_MESSAGE_OK:
        StopDim();
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        // The brand is stored twice: in the session for RimsBrowser::Brand, and as the package's
        // value so that BuildBrandList can find it on return. Going back clears both.
        if (started == FE_MESSAGE_BUTTON_PRESSED && current != nullptr)
        {
            session.rimBrand = (int32_t)current->Brand;
            FEScreenSetValue(PackageName, (int)current->Brand);
            if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
                manager->GoForward();
        }
        else if (started == FE_MESSAGE_PAD_BACK)
        {
            FEScreenSetValue(PackageName, 0);
            session.rimBrand = 0;
            if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
                manager->GoBack();
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The model and size screen (rims and spinners).

RimsBrowser::RimsBrowser(const FEScreenCreateData *data, bool spinners) : IconScrollerMenu(data)
{
    // Has to be set before Setup, since the model list is chosen by Brand, which reads this flag.
    Spinners = spinners ? 1 : 0;
    // Accept opens a model's sizes, which a press of the icon does not.
    AcceptIsPress = 0;
    SizeList.Init(PackageName, "MINI_MASTER", nullptr, nullptr, "PARTS_ICON_", 200.0f);
    SizeList.Horizontal = 0;
    SizeList.Spacing = 20.0f;
    SizeList.InputOn = 0;
    SideScrollBar.Init(PackageName, "SideScrollBar", true, false, false);
    // The fitted rim is the first one remembered. BuildSizeList starts on it when it belongs to
    // the model, and PreviewModel prefers it to the model's first size.
    selectedRim = TheShopSession.ownedRide.GetPart(CARSLOT_FRONT_WHEEL);
    HelpLabel = kModelHelp;
    ShowSizeList(false);
    Setup();
}

RimsBrowser::~RimsBrowser()
{
    SizeList.RemoveAll();
}

void RimsBrowser::Setup()
{
    BuildModelList();
}

uint32_t RimsBrowser::Brand() const
{
    // Hashed on the first call and kept. The spinner browser uses this brand whatever the session
    // holds.
    static const uint32_t spinner = bStringHash("SPINNER");
    return Spinners ? spinner : (uint32_t)TheShopSession.rimBrand;
}

// The cast holds because BuildSizeList puts nothing but PartListItem objects in the list. Null
// comes back while the list has no current item.
const CarPart *RimsBrowser::CurrentSize() const
{
    const PartListItem *item = static_cast<const PartListItem *>(SizeList.GetCurrent());
    return item != nullptr ? item->Part : nullptr;
}

// Groups the brand's rims into models and chooses the one to start on. Names in the order A, A, B,
// A give three entries: A with two sizes, B with one and a second A with one. If the starting
// model differs in name from the fitted rim, its first part is previewed at once.
void RimsBrowser::BuildModelList()
{
    const uint32_t brand = Brand();
    const int carType = CarType();
    // Walking the rims in database order, a name other than the last model's opens a model; a
    // name met again after another name opens a model of its own.
    RimsCategory *open = nullptr;
    const char *openName = "shizza";
    // The walk cannot be stopped from inside the visitor, so after a failed allocation or a full
    // row this flag makes the remaining visits return at once.
    bool full = false;
    ForEachRim([&](const CarPart *part) {
        if (full || !RimMatchesBrand(carType, part, brand))
            return;
        const char *name = part->GetName() != nullptr ? part->GetName() : "";
        if (open == nullptr || bStrICmp(name, openName) != 0)
        {
            open = new ("RimsCategory") RimsCategory(kModelIcon, 0, brand, bStringHash(name));
            if (open == nullptr || !AddOption(open))
            {
                full = true;
                open = nullptr;
                return;
            }
            // Keeps a pointer to the part's own name, not a copy.
            openName = name;
        }
        open->Parts.AddTail((void *)part);
    });
    const CarPart *owned = TheShopSession.ownedRide.GetPart(CARSLOT_FRONT_WHEEL);
    selectedRim = owned;
    // A fitted rim of this brand replaces whatever model was stored, so the list opens on it. A
    // rim of another brand leaves the stored value in place.
    if (owned != nullptr && owned->GetBaseNameKey() == brand && owned->GetName() != nullptr)
        FEScreenSetValue(PackageName, (int)bStringHash(owned->GetName()));
    const uint32_t remembered = (uint32_t)FEScreenGetValue(PackageName);
    IconOption *start = Scroller.First();
    for (int i = 1; remembered != 0 && i <= Scroller.Count(); i++)
    {
        RimsCategory *model = static_cast<RimsCategory *>(Scroller.ItemAt(i));
        if (model->Key == remembered)
        {
            start = model;
            // Two entries can carry the same name and so the same key; the first of them is taken.
            break;
        }
    }
    if (start != nullptr)
        Scroller.SetCurrent(start);
    const RimsCategory *model = CurrentModel();
    const uint32_t ownedKey = owned != nullptr && owned->GetName() != nullptr ? bStringHash(owned->GetName()) : 0;
    // A model with the fitted rim's name needs no preview here, as the browser starts with that
    // rim remembered.
    if (model != nullptr && model->Key != ownedKey)
    {
        TheShopSession.Preview(CARSLOT_FRONT_WHEEL, model->FirstPart());
        ShowWheelView(model->FirstPart());
    }
    UpdateHeaderTexts();
}

void RimsBrowser::UpdateHeaderTexts()
{
    SideScrollBar.Update(1, SizeCount, SizeList.GetCurrentIndex());
    const RimsCategory *model = CurrentModel();
    const CarPart *first = model != nullptr ? model->FirstPart() : nullptr;
    const uint32_t title = FEHashUpper("ICON_TITLE");
    if (Spinners)
    {
        // Spinners show the part's own label where it has one, otherwise its plain name. Rims show
        // the brand's name followed by the part's.
        if (first != nullptr && first->HasAttribute(PART_ATTRIB_NAME_LABEL))
            FEngSetStringLabel(PackageName, title, first->GetAttribute(PART_ATTRIB_NAME_LABEL, 0));
        else
            FEngPrintf(PackageName, title, "%s", first != nullptr && first->GetName() ? first->GetName() : "");
    }
    else
    {
        const char *brand = BrandDisplayName(Brand());
        FEngPrintf(PackageName, title, "%s %s", brand != nullptr ? brand : "", GetPartDisplayName(first));
    }
    const CarPart *size = CurrentSize();
    // Written while there are sizes to show; a size of 19 is printed as 19 with an inch mark after
    // the name.
    if (SizeCount > 0 && size != nullptr)
        FEngPrintf(PackageName, kSizeName, "%s %d\"", GetPartDisplayName(size), (int)size->GetRimSize());
    // The current size sets the price, and the model's first part stands in when the size list has
    // no current item.
    const CarPart *priced = size != nullptr ? size : first;
    if (TheFEDatabase.IsFreeRoamMode() && priced != nullptr)
    {
        FEngShow(PackageName, kPrice);
        FEngPrintf(PackageName, kPrice, "%d", GetPartUnlockValue(CARSLOT_FRONT_WHEEL, priced));
    }
    else
        FEngHide(PackageName, kPrice);
}

void RimsBrowser::ShowSizeList(bool show)
{
    SizeList.SetVisible(show);
}

// The side bar's arrows follow the ends of the size list.
void RimsBrowser::FollowEnds()
{
    SetPairedObjectVisible(&SideScrollBar, 1, !SizeList.IsAtFirst());
    SetPairedObjectVisible(&SideScrollBar, 2, !SizeList.IsAtLast());
}

// Rebuilds the size list from the current model, selects the remembered rim if it is among the
// sizes and otherwise the first, then previews that size. SizeCount grows with each item the list
// accepts, so the side bar's range matches the list even if it fills up early.
void RimsBrowser::BuildSizeList()
{
    SizeList.RemoveAll();
    SizeCount = 0;
    const RimsCategory *model = CurrentModel();
    if (model == nullptr)
        return;
    const uint32_t colour = Spinners ? 0xFFFFFFB4u : 0xFFFFFFFFu;
    IconOption *selected = nullptr;
    for (const bPNode *node = model->Parts.GetHead(); node != model->Parts.EndOfList(); node = node->GetNext())
    {
        const CarPart *part = (const CarPart *)node->Object;
        PartListItem *item = new ("PartListItem") PartListItem(part, kSizeIcon, colour);
        if (item == nullptr || !SizeList.AddOption(item))
            break;
        if (item->Icon != nullptr)
            FEngSetTextureHash(item->Icon, kSizeIcon);
        SizeCount++;
        // Parts in the list are never null, so a match means selectedRim is not null and can be
        // read in the second test.
        if (part == selectedRim && selectedRim->GetBaseNameKey() == Brand())
            selected = item;
    }
    SizeList.SetCurrent(selected != nullptr ? selected : SizeList.First());
    TheShopSession.Preview(CARSLOT_FRONT_WHEEL, CurrentSize());
    ShowWheelView(CurrentSize());
    UpdateHeaderTexts();
}

// Moves control from the model row to the sizes. The row's input goes off first, the list is built
// before it is shown and given input, and FollowEnds comes after the build because it asks the
// list where its ends are.
void RimsBrowser::EnterSizeList()
{
    if (Spinners)
        PlayShopScreenSound(kSoundEnterSizes, 0);
    HelpLabel = kSizeHelp;
    inSizeList = 1;
    FEngHide(PackageName, kArrowAnimation);
    FEngSetScript(PackageName, RIM_MAIN_GROUP, "ASSLESS", true);
    Scroller.InputOn = 0;
    BuildSizeList();
    ShowSizeList(true);
    SizeList.InputOn = 1;
    FEngShow(PackageName, kSizePanel);
    FEngShow(PackageName, kSizePanel2);
    FollowEnds();
    FEngSetScript(PackageName, kShoulderHint, "Hide", true);
}

// Shared by the pad, the side bar and the mouse wheel, which may all call it in the model row too;
// the first test makes that harmless.
void RimsBrowser::StepSize(int direction)
{
    if (!inSizeList)
        return;
    // Has to be asked before the step, which can itself arrive at the end.
    const bool atEnd = direction < 0 ? SizeList.IsAtFirst() : SizeList.IsAtLast();
    if (!Spinners && !atEnd)
        PlayShopScreenSound(direction < 0 ? kSoundSizeBack : kSoundSizeForward, SoundScheme);
    const IconOption *before = SizeList.GetCurrent();
    SizeList.Step(direction);
    // An unchanged current item means the step led nowhere, so neither the arrows nor the preview
    // need work.
    if (SizeList.GetCurrent() == before)
        return;
    SideScrollBar.BlinkArrow(direction < 0 ? 1 : 2);
    FEngSetObjectScript(direction < 0 ? SideScrollBar.Arrow2 : SideScrollBar.Arrow1, "Static", true);
    TheShopSession.Preview(CARSLOT_FRONT_WHEEL, CurrentSize());
    UpdateHeaderTexts();
    FollowEnds();
}

// The model is tried on: the remembered rim when it is one of the model's, else its first size.
void RimsBrowser::PreviewModel()
{
    const RimsCategory *model = CurrentModel();
    if (model == nullptr)
        return;
    // Returning to the model that holds the remembered rim shows that exact size; other models
    // show their first part.
    TheShopSession.Preview(CARSLOT_FRONT_WHEEL, model->HasPart(selectedRim) ? selectedRim : model->FirstPart());
    ShowWheelView(selectedRim);
}

// Returns control to the model row. Callers that have just fitted a rim must update selectedRim
// beforehand, because the preview made here reads it. The parameter decides which script the main
// group plays and nothing else.
void RimsBrowser::LeaveSizeList(bool back)
{
    PlayShopScreenSound(kSoundLeaveSizes, 0);
    HelpLabel = kModelHelp;
    inSizeList = 0;
    FEngShow(PackageName, kArrowAnimation);
    ShowSizeList(false);
    SizeList.InputOn = 0;
    Scroller.InputOn = 1;
    FEngHide(PackageName, kSizePanel);
    FEngHide(PackageName, kSizePanel2);
    PreviewModel();
    FEngSetScript(PackageName, RIM_MAIN_GROUP, back ? "ASS" : "MENUFADE", true);
    // Comes after PreviewModel, which points the camera at the wheel; releasing it earlier would
    // be undone.
    ReleaseGarageCamera(0, true);
}

// Asks or informs but fits nothing itself; the answer's message does that. The tests run in order:
// already fitted, then free to fit (outside free roam, owned or stock), then too little cash, then
// the offer to buy. With a price of 800, cash of 500 gives the notice, while exactly 800 gives the
// offer.
void RimsBrowser::ConfirmRim()
{
    const CarPart *part = CurrentSize();
    if (part == nullptr)
        return;
    ShopSession &session = TheShopSession;
    if (session.ownedRide.GetPart(CARSLOT_FRONT_WHEEL) == part)
        ShowShopNotice(PackageName, RIM_TEXT_ALREADY_FITTED, RIM_MESSAGE_OK);
    else if (!TheFEDatabase.IsFreeRoamMode() || IsPartOwned(CARSLOT_FRONT_WHEEL, part) || IsStockPart(part))
        ShowShopQuestion(PackageName, RIM_TEXT_FIT, RIM_MESSAGE_FIT, RIM_MESSAGE_STAY);
    else if (gCustomizationLinks.GetCash() < GetPartUnlockValue(CARSLOT_FRONT_WHEEL, part))
        ShowShopNotice(PackageName, RIM_TEXT_NO_CASH, RIM_MESSAGE_OK);
    else
        ShowShopQuestion(PackageName, RIM_TEXT_BUY, RIM_MESSAGE_BUY, RIM_MESSAGE_STAY);
    // The sizes are hidden behind the dialog; the handler for staying shows them again.
    ShowSizeList(false);
    StartDim();
    PlayShopScreenSound(kSoundConfirm, SoundScheme);
}

void RimsBrowser::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    ShopSession &session = TheShopSession;
    // Leaves before the size icon's press test further down, so a click on an arrow is not taken
    // as confirming a size.
    if (message == FE_MESSAGE_MOUSE_NEWS && inSizeList && !Spinners)
        for (FEObject *arrow : {SideScrollBar.Arrow1, SideScrollBar.Arrow2, FEngFindObject(PackageName, kMouseIgnored[0]),
                                FEngFindObject(PackageName, kMouseIgnored[1])})
            if (arrow != nullptr && FEngIsMouseClickOver(arrow))
                return;
    // The row's own handling: not for a back out of the sizes, nor (spinners) inside them; the
    // pad's up and down belong to the sizes.
    const bool vertical = message == FE_MESSAGE_PAD_UP || message == FE_MESSAGE_PAD_DOWN;
    // Presses and accepts are withheld from the base class in both lists, since their meaning here
    // depends on inSizeList. Back reaches it from the model row alone.
    const bool base = !(message == FE_MESSAGE_PAD_BACK && inSizeList) && !(Spinners && inSizeList) && !vertical &&
                      message != FE_MESSAGE_BUTTON_PRESSED && message != FE_MESSAGE_PAD_ACCEPT;
    const uint32_t started = RememberedMessage;
    if (base && !(message == FE_MESSAGE_PAD_BACK && IsExitRunning(PackageName)))
        IconScrollerMenu::NotificationMessage(message, object, one, package);
    RimsCategory *model = CurrentModel();
    switch (message)
    {
    case RIM_MESSAGE_BUY:
        // The purchase is recorded before the rim is fitted, and the cash text is written after
        // both. The remembered rim is set before LeaveSizeList previews the model again.
        TheCareerSaveData.BuyPart(CARSLOT_FRONT_WHEEL, CurrentSize());
        FitRim(CurrentSize());
        selectedRim = CurrentSize();
        FEngPrintfByName(PackageName, "Player_cash", "%$d", gCustomizationLinks.GetCash());
        StopDim();
        LeaveSizeList(false);
        break;
    case RIM_MESSAGE_FIT:
        FitRim(CurrentSize());
        selectedRim = CurrentSize();
        StopDim();
        LeaveSizeList(false);
        break;
    case RIM_MESSAGE_STAY:
    case RIM_MESSAGE_NOTICE_DONE:
    case RIM_MESSAGE_OK:
        StopDim();
        // A dialog answered without fitting returns the player to where it was asked: the sizes
        // reappear with the model row still off, or else the row gets its input back.
        if (inSizeList)
        {
            ShowSizeList(true);
            Scroller.InputOn = 0;
        }
        else
        {
            FEngSetScript(PackageName, RIM_MAIN_GROUP, "MENUFADE", true);
            Scroller.InputOn = 1;
        }
        break;
    case RIM_MESSAGE_MODEL_INPUT:
        Scroller.InputOn = 1;
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_MESSAGE_PAD_ACCEPT:
        if (model == nullptr || model->Locked)
            break;
        if (inSizeList)
            ConfirmRim();
        else if (message == FE_MESSAGE_PAD_ACCEPT)
            EnterSizeList();
        break;
    case FE_MESSAGE_PAD_UP:
        StepSize(-1);
        break;
    case FE_MESSAGE_PAD_DOWN:
        StepSize(1);
        break;
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT:
        // The base class has handled the message by now, so the model previewed is the one current
        // after the move.
        if (!inSizeList)
            PreviewModel();
        break;
    case FE_MESSAGE_MOUSE_NEWS: {
        if (inSizeList)
        {
            const PartListItem *size = static_cast<const PartListItem *>(SizeList.GetCurrent());
            // A click on the current size's icon or on the buy image counts as confirming that
            // size.
            const bool pressed = (size != nullptr && size->Icon != nullptr && FEngIsMouseClickOver(size->Icon)) ||
                                 FEngIsMouseClickOver(FEngFindObject(PackageName, kBuyImage));
            if (pressed && model != nullptr && !model->Locked)
                ConfirmRim();
        }
        else if (model != nullptr)
        {
            if (Scroller.Moved)
                PreviewModel();
            if (model->Icon != nullptr && FEngIsMouseClickOver(model->Icon) && !model->Locked)
                EnterSizeList();
        }
        // Single steps of the side bar move the sizes. Its other results, including a page, move
        // nothing and let the wheel be read instead.
        const int result = SideScrollBar.Tick();
        if (result == FE_SCROLL_BACK || result == FE_SCROLL_FORWARD)
            StepSize(result);
        else if (const float wheel = FEngGetMouseWheel(); wheel != 0.0f)
            StepSize(wheel > 0.0f ? -1 : 1);
        break;
    }
    case FE_MESSAGE_TICK:
        SizeList.Update(TheFrameClock.TimeStep);
        break;
    case FE_MESSAGE_PAD_BACK:
        // Back works in two levels: the first leaves the sizes for the models, the next starts the
        // exit from the screen.
        if (inSizeList)
            LeaveSizeList(true);
        else
        {
            RememberedMessage = FE_MESSAGE_PAD_BACK;
            StartExit(PackageName);
        }
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        // Back is the one way out of this screen. The rim being tried on is dropped before the
        // manager shows the previous screen.
        if (started == FE_MESSAGE_PAD_BACK)
        {
            session.DiscardPreview();
            if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
                manager->GoBack();
        }
        break;
    default:
        break;
    }
}
