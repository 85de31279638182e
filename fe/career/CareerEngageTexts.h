#pragma once
// The language keys the engage, shop and showcase dialogs print for the career's records.
#include <cstdint>

struct CareerEventRecord;
struct CareerShopRecord;

// An event's engage text: fixed keys for race kinds 0 and 5; the hash of "ENGAGE_<name>" in stage
// 0; later stages a numbered text drawn at each call (see the .cpp).
uint32_t GetEngageTextKey(const CareerEventRecord *event);
// An event's title: the text of its title key (with the fallback text) or, when that key is 0, its
// title name; empty for no event.
void GetEventTitle(const CareerEventRecord *event, char *buffer, int size);
// A shop's body text: the generic shop's, the visited shop's, or "<name>_BODY" when it exists.
uint32_t GetShopBodyTextKey(const CareerShopRecord *shop);
// A shop's icon text by its kind ("CC_MEGALOW" has its own); 0 for other kinds.
uint32_t GetShopIconKey(const CareerShopRecord *shop);

// The engaged task's dialog texts, for the task of the saved selection: the subject by its message
// kind (other kinds leave the buffer as it is) and the body, a numbered generic text used as a
// format with the task's time limit as clock text.
void GetEngagedTaskSubject(char *buffer, int size);
void GetEngagedTaskBody(char *buffer, int size);
// The showcase dialog's help text.
void GetShowcaseHelpText(char *buffer, int size);
// The body and title of the showcase context's item by its kind 1..4; empty for others.
void GetShowcaseItemBody(char *buffer, int size);
void GetShowcaseItemTitle(char *buffer, int size);
// The shop being visited, or in the uniques state the uniques shop.
const CareerShopRecord *GetVisitedShop();
// The front end's start package becomes the package of the shop being visited: a paint, parts or
// audio shop its own shop package, any other kind the career's car lot. The package is returned;
// null, with the start package left as it was, when no shop is visited.
const char *GetShopPackage();
// The platform scene file (in "FRONTEND\PLATFORMS\") the garage stands in while a shop's screens
// show, by the shop's kind: paint "PAINTSHOP01.BIN", parts and generic parts "PARTSSHOP01.BIN",
// performance "MEGALOSHOP01.BIN", car dealership "CARLOT01.BIN", in-car audio "AUDIOSHOP01.BIN".
// Null without a shop and for a kind with no scene of its own (the unique parts).
const char *GetShopPlatformFileName(const CareerShopRecord *shop);
