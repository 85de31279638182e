/*
 * Creates the reputation meter's screen, passing its class name to the allocation.
 */
#include "fe/shell/VisualRatingBar.h"

#include "base/MemoryPool.h"

MenuScreen *CreateVisualRatingBar(const FEScreenCreateData *data)
{
    return new ("VisualRatingBar") VisualRatingBar(data);
}
