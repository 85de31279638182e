#pragma once
// Texts of the online screens that may name a label instead: "0x" and the label's hash in
// hexadecimal stands for the label's localised text.

// The localised text of the label when the text is written "0x" and one to eight hexadecimal
// digits (*isLabel 1; the fallback label's text when the label has none, "" without either);
// otherwise the text itself (*isLabel 0; "" for a null text). isLabel may be null.
const char *ResolveLabelText(const char *text, int *isLabel);
