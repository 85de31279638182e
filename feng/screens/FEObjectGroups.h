#pragma once
// Groups of objects a screen shows and hides together: a statistics row (four objects, and two
// more that only hiding touches) and a statistics group (five and two more); and the "Static"
// step animation of the parts browsers, started again only once the last one has finished.
struct FEObject;

struct FEStatRowObjects
{
    FEObject *Row[4];
    FEObject *Extra[2];
};

struct FEStatGroupObjects
{
    FEObject *Group[5];
    FEObject *Extra[2];
};

// Shows the row's four objects, or hides them and the two extra ones. Null objects are skipped.
void ShowStatRowObjects(const FEStatRowObjects &objects, bool show);
void ShowStatGroupObjects(const FEStatGroupObjects &objects, bool show);

// Unless the object is playing "Static" and it has not finished, "Static" starts on it from its
// beginning. A null object is left alone.
void PlayStaticScript(FEObject *object);
