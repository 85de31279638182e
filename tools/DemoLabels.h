#pragma once
// A demo language's labelled texts given as a table: each row's label with its English and German
// text, added to the language of one or the other.
#include <cstddef>
#include <cstdint>

struct LanguageDesc;

struct DemoLabel
{
    uint32_t Label;
    const char *English;
    const char *German;
};

void AddDemoLabels(LanguageDesc &language, bool german, const DemoLabel *labels, size_t count);

template <size_t N> void AddDemoLabels(LanguageDesc &language, bool german, const DemoLabel (&labels)[N])
{
    AddDemoLabels(language, german, labels, N);
}
