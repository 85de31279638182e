/*
 * Forwards showcase queries through two replaceable function pointers, each tested for null on
 * every call so that uninstalled links answer 0 and false.
 */
#include "carrender/CarRenderShowcaseLinks.h"

CarRenderShowcaseLinks gCarRenderShowcaseLinks = {nullptr, nullptr};

int GetShowcaseKind()
{
    return gCarRenderShowcaseLinks.GetShowcaseKind != nullptr ? gCarRenderShowcaseLinks.GetShowcaseKind() : 0;
}

bool ShowcaseIsActive()
{
    return gCarRenderShowcaseLinks.IsShowcaseActive != nullptr && gCarRenderShowcaseLinks.IsShowcaseActive();
}
