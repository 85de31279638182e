/*
 * Hands the screen factory one table in which each row ties a package name to the function that
 * creates its screen. Both decal overlay packages share one creator, so six rows lead to five
 * functions.
 */
#include "fe/shops/PaintAndPartScreens.h"

#include "fe/shops/ChooseDecalCategory.h"
#include "fe/shops/ChooseDecalScreen.h"
#include "fe/shops/ChoosePaintScreen.h"
#include "fe/shops/ChooseVinylLayerScreen.h"
#include "fe/shops/PartSelectionScreen.h"
#include "feng/screens/ScreenFactory.h"

bool RegisterPaintAndPartScreens()
{
    static const FEScreenRow kRows[] = {
        {"UI_GenericParts_Browser.fng", CreatePartSelectionScreen, 0x405},
        {"UI_Paint.fng", CreateChoosePaintScreen, 0},
        {"UI_ChooseVinylLayer.fng", CreateChooseVinylLayerScreen, 0},
        {"UI_DecalMain.fng", CreateChooseDecalCategory, 0},
        {"UI_DecalsOverlay.fng", CreateChooseDecalScreen, 0},
        {"UI_DecalsOverlayInvis.fng", CreateChooseDecalScreen, 0},
    };
    // The row count comes from the array itself, so a new row needs no second edit here.
    return FERegisterScreenRows(kRows, (int)(sizeof(kRows) / sizeof(kRows[0])));
}
