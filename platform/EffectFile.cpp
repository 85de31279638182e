// The effect-file reader: a small tokenizer and a recursive reader of the
// declarations, techniques and passes; GLSL blocks are taken line by line.

#include "platform/EffectFile.h"

#include "platform/RenderStateNames.h"
#include "platform/RenderTypes.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// Turns the text of an effect file into the flat lists of EffectFileData. Next cuts the text into
// tokens and keeps one in Reader::Current; the Read functions look at it, consume what they
// recognise and append to the output. Declarations refer to each other by index and by
// first-and-count ranges, so the order of appending matters. ReadGlsl leaves the tokenizer and
// copies raw lines, then sets the position for Next again. The first failure is kept in the Reader
// and ends the parse, and shader entry names are checked once all the code has been gathered.
enum TokenKind
{
    TOKEN_END,
    TOKEN_NAME,
    TOKEN_NUMBER,
    TOKEN_PUNCT,
};

// A token is a view into the source text: it is not terminated, so Length must go with Text, and
// it is good only while that text lives.
struct Token
{
    TokenKind Kind;
    const char *Text;
    int Length;
    int Line;
    bool IsFloat;   // numbers: written with a point or an exponent
};

// The state of one parse. Current has already been read and Pos stands just behind it, so Line may
// be ahead of Current.Line only while Next is moving on.
struct Reader
{
    const char *Text;
    size_t Length;
    size_t Pos;
    int Line;
    Token Current;
    char *Error;
    size_t ErrorSize;
    bool Failed;
    EffectFileData *Out;
    EffectIncludeFinder FindInclude;
};

static bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
static bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// Records the first failure only, so a later one can't hide the cause. It returns false in every
// case, which lets callers leave with "return Fail(...)". The line reported is that of the current
// token, and the message is cut to fit the buffers.
static bool Fail(Reader &r, const char *format, ...)
{
    if (r.Failed) return false;
    r.Failed = true;
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    if (r.Error && r.ErrorSize) std::snprintf(r.Error, r.ErrorSize, "line %d: %s", r.Current.Line, message);
    return false;
}

// Moves to the next token, skipping blanks and comments.
static void Next(Reader &r)
{
    for (;;)
    {
        while (r.Pos < r.Length && (r.Text[r.Pos] == ' ' || r.Text[r.Pos] == '\t' || r.Text[r.Pos] == '\r' ||
                                    r.Text[r.Pos] == '\n'))
        {
            if (r.Text[r.Pos] == '\n') r.Line++;
            r.Pos++;
        }
        // Outside glsl blocks a "#" starts a comment just as "//" does. Directives inside the
        // blocks survive because ReadGlsl doesn't go through here.
        bool hash = r.Pos < r.Length && r.Text[r.Pos] == '#';
        bool slashes = r.Pos + 1 < r.Length && r.Text[r.Pos] == '/' && r.Text[r.Pos + 1] == '/';
        // A comment is skipped up to its line end but not past it; the blank loop above takes the
        // line end on the next round and counts the line.
        if (!hash && !slashes) break;
        while (r.Pos < r.Length && r.Text[r.Pos] != '\n') r.Pos++;
    }
    Token &t = r.Current;
    t.Line = r.Line;
    t.Text = r.Text + r.Pos;
    t.Length = 0;
    t.IsFloat = false;
    if (r.Pos >= r.Length)
    {
        t.Kind = TOKEN_END;
        return;
    }
    char c = r.Text[r.Pos];
    if (IsNameStart(c))
    {
        t.Kind = TOKEN_NAME;
        while (r.Pos < r.Length && IsNameChar(r.Text[r.Pos])) r.Pos++;
    }
    else if (IsDigit(c) || ((c == '-' || c == '.') && r.Pos + 1 < r.Length &&
                            (IsDigit(r.Text[r.Pos + 1]) || r.Text[r.Pos + 1] == '.')))
    {
        // The token takes in letters as well as digits, so "0xFF" and "1.0f" stay whole. Whether
        // the text is a proper number is decided later by NumberAsInt or NumberAsFloat.
        t.Kind = TOKEN_NUMBER;
        r.Pos++;
        while (r.Pos < r.Length)
        {
            char d = r.Text[r.Pos];
            // An "e" marks an exponent except after "0x": "1e3" is a float while "0x1E" stays an
            // integer.
            if (d == '.' || ((d == 'e' || d == 'E') && !(t.Text[0] == '0' && (t.Text[1] == 'x' || t.Text[1] == 'X'))))
                t.IsFloat = true;
            // A sign belongs to the number only right after an exponent letter. "1e-3" is one
            // token, but "1-3" gives "1" and then "-3".
            bool sign = (d == '-' || d == '+') && (r.Text[r.Pos - 1] == 'e' || r.Text[r.Pos - 1] == 'E') && t.IsFloat;
            if (!IsNameChar(d) && d != '.' && !sign) break;
            r.Pos++;
        }
        // The loop starts at the second character, so a leading point as in ".5" has to be noted
        // here.
        if (c == '.') t.IsFloat = true;
    }
    else
    {
        // Whatever is neither name nor number becomes a token of one character, so there are no
        // operators of two characters.
        t.Kind = TOKEN_PUNCT;
        r.Pos++;
    }
    t.Length = (int)(r.Text + r.Pos - t.Text);
}

// Compares the whole token, case included. The end token matches nothing, so a loop that runs
// until "}" or ">" doesn't stop at the end of the text by itself; its body has to fail there.
static bool Is(const Reader &r, const char *text)
{
    int length = (int)std::strlen(text);
    return r.Current.Kind != TOKEN_END && r.Current.Length == length && std::memcmp(r.Current.Text, text, length) == 0;
}

static bool Expect(Reader &r, const char *text)
{
    if (!Is(r, text)) return Fail(r, "expected \"%s\"", text);
    Next(r);
    return true;
}

static bool TakeName(Reader &r, char *out, size_t size)
{
    if (r.Current.Kind != TOKEN_NAME) return Fail(r, "expected a name");
    // The size includes the terminator, so a name of exactly size characters is already too long.
    if ((size_t)r.Current.Length >= size) return Fail(r, "name longer than %d characters", (int)size - 1);
    std::memcpy(out, r.Current.Text, r.Current.Length);
    out[r.Current.Length] = '\0';
    Next(r);
    return true;
}

// Reads a number token as an integer (decimal or 0x hexadecimal, may be negative).
static bool NumberAsInt(Reader &r, uint32_t *out)
{
    if (r.Current.Kind != TOKEN_NUMBER || r.Current.IsFloat) return Fail(r, "expected an integer");
    char text[40];
    if (r.Current.Length >= (int)sizeof(text)) return Fail(r, "number too long");
    std::memcpy(text, r.Current.Text, r.Current.Length);
    text[r.Current.Length] = '\0';
    char *end = nullptr;
    long long value = std::strtoll(text, &end, 0);
    // The range covers both signed and unsigned 32-bit values, and the bits are what is kept: -1
    // and 4294967295 both give 0xFFFFFFFF. A value too big for strtoll comes back as its limit and
    // is refused here too. The test of end catches leftovers as in "12ab".
    if (*end != '\0' || value < -2147483648LL || value > 4294967295LL) return Fail(r, "bad integer \"%s\"", text);
    *out = (uint32_t)value;
    Next(r);
    return true;
}

// Takes integer tokens as well, so "2" will do for a float.
static bool NumberAsFloat(Reader &r, float *out)
{
    if (r.Current.Kind != TOKEN_NUMBER) return Fail(r, "expected a number");
    char text[48];
    if (r.Current.Length >= (int)sizeof(text)) return Fail(r, "number too long");
    std::memcpy(text, r.Current.Text, r.Current.Length);
    text[r.Current.Length] = '\0';
    char *end = nullptr;
    float value = std::strtof(text, &end);
    // A single "f" may follow the number, as in "0.5f"; other leftovers are refused.
    if (*end != '\0' && !(end[0] == 'f' && end[1] == '\0')) return Fail(r, "bad number \"%s\"", text);
    *out = value;
    Next(r);
    return true;
}

// Defaults and state values share 32-bit words, so a float is stored by its bits: 1.0 becomes
// 0x3F800000. Readers of the word need the declared type to interpret it.
static uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// One value of a parameter's type: a number, or true/false for bools.
static bool ReadDefaultValue(Reader &r, uint8_t type, uint32_t *out)
{
    if (Is(r, "true") || Is(r, "TRUE") || Is(r, "false") || Is(r, "FALSE"))
    {
        // The words are for bool and int parameters, where they give 1 or 0; a number given to a
        // bool is stored as it is.
        if (type == EFFECT_TYPE_FLOAT) return Fail(r, "a float parameter takes numbers");
        *out = (r.Current.Text[0] == 't' || r.Current.Text[0] == 'T') ? 1 : 0;
        Next(r);
        return true;
    }
    if (type == EFFECT_TYPE_FLOAT)
    {
        float f;
        if (!NumberAsFloat(r, &f)) return false;
        *out = FloatBits(f);
        return true;
    }
    return NumberAsInt(r, out);
}

// Takes a length because the name may be a token inside the source text. The comparison is exact,
// and -1 means that no parameter of that name has been declared so far.
static int FindParameter(const EffectFileData &data, const char *name, int length)
{
    for (size_t i = 0; i < data.Parameters.size(); i++)
    {
        const char *p = data.Parameters[i].Name;
        if ((int)std::strlen(p) == length && std::memcmp(p, name, length) == 0) return (int)i;
    }
    return -1;
}

// Reads "type name[count] : semantic = default;", where the count, the semantic and the default
// may each be left out but must come in this order. The declaration is appended only after its ";"
// has been seen.
static bool ReadParameter(Reader &r, bool shared)
{
    EffectFileData &d = *r.Out;
    if (d.Parameters.size() >= EFFECT_MAX_PARAMETERS) return Fail(r, "too many parameters");
    EffectParameterDecl p = {};
    p.Shared = shared;
    // Vectors are one row of several columns. Only float4x4 has four rows, and
    // ReadParameterReference relies on that to tell a matrix.
    static const struct
    {
        const char *Name;
        uint8_t Type, Rows, Columns;
    } kTypes[] = {{"bool", EFFECT_TYPE_BOOL, 1, 1},    {"int", EFFECT_TYPE_INT, 1, 1},
                  {"float", EFFECT_TYPE_FLOAT, 1, 1},  {"float2", EFFECT_TYPE_FLOAT, 1, 2},
                  {"float3", EFFECT_TYPE_FLOAT, 1, 3}, {"float4", EFFECT_TYPE_FLOAT, 1, 4},
                  {"float4x4", EFFECT_TYPE_FLOAT, 4, 4}, {"texture", EFFECT_TYPE_TEXTURE, 1, 1}};
    bool known = false;
    for (const auto &t : kTypes)
    {
        if (Is(r, t.Name))
        {
            p.Type = t.Type;
            p.Rows = t.Rows;
            p.Columns = t.Columns;
            known = true;
        }
    }
    // A word at the top level that starts no other declaration ends up here, hence the mention of
    // keywords.
    if (!known) return Fail(r, "unknown type or keyword \"%.*s\"", r.Current.Length, r.Current.Text);
    Next(r);
    if (!TakeName(r, p.Name, sizeof(p.Name))) return false;
    if (FindParameter(d, p.Name, (int)std::strlen(p.Name)) >= 0) return Fail(r, "parameter %s declared twice", p.Name);
    if (Is(r, "["))
    {
        Next(r);
        uint32_t count;
        if (!NumberAsInt(r, &count)) return false;
        // A negative count arrives as a large unsigned number and fails the upper limit. Zero is
        // refused because Elements of 0 stands for a parameter that is not an array.
        if (count == 0 || count > EFFECT_MAX_ELEMENTS) return Fail(r, "bad array size");
        if (p.Type == EFFECT_TYPE_TEXTURE) return Fail(r, "texture arrays are not supported");
        p.Elements = (uint16_t)count;
        if (!Expect(r, "]")) return false;
    }
    if (Is(r, ":"))
    {
        Next(r);
        if (!TakeName(r, p.Semantic, sizeof(p.Semantic))) return false;
    }
    if (Is(r, "="))
    {
        Next(r);
        if (p.Type == EFFECT_TYPE_TEXTURE) return Fail(r, "a texture has no default");
        // The most values the default may hold: a float4 array of 3 takes 1 * 4 * 3 = 12. Fewer
        // are accepted, and DefaultCount records how many were given.
        uint32_t capacity = EffectParameterValueCount(p);
        // All defaults lie in one list. Parameters are read one at a time, so the values of each
        // are adjacent from this index on.
        p.FirstDefault = (uint32_t)d.Defaults.size();
        if (Is(r, "{"))
        {
            Next(r);
            while (!Is(r, "}"))
            {
                if (p.DefaultCount >= capacity) return Fail(r, "too many values for %s", p.Name);
                uint32_t value;
                if (!ReadDefaultValue(r, p.Type, &value)) return false;
                d.Defaults.push_back(value);
                p.DefaultCount++;
                // After a comma the loop tests for "}" again, so "{1, 2,}" is accepted and gives
                // two values.
                if (Is(r, ","))
                    Next(r);
                else if (!Is(r, "}"))
                    return Fail(r, "expected \",\" or \"}\"");
            }
            Next(r);
        }
        else
        {
            // A bare value is allowed for wider types too: a float4 with "= 1" records a single
            // default, not four.
            uint32_t value;
            if (!ReadDefaultValue(r, p.Type, &value)) return false;
            d.Defaults.push_back(value);
            p.DefaultCount = 1;
        }
    }
    if (!Expect(r, ";")) return false;
    d.Parameters.push_back(p);
    return true;
}

static bool ReadAnnotations(Reader &r, EffectTechniqueDecl *technique)
{
    EffectFileData &d = *r.Out;
    // Where this technique's annotations begin in the shared list; they stay adjacent because
    // nothing else appends to it meanwhile.
    technique->FirstAnnotation = (uint32_t)d.Annotations.size();
    Next(r); // "<"
    while (!Is(r, ">"))
    {
        if (technique->AnnotationCount >= EFFECT_MAX_ANNOTATIONS) return Fail(r, "too many annotations");
        EffectAnnotation a = {};
        if (Is(r, "int"))
            a.Type = EFFECT_TYPE_INT;
        else if (Is(r, "float"))
            a.Type = EFFECT_TYPE_FLOAT;
        else if (Is(r, "bool"))
            a.Type = EFFECT_TYPE_BOOL;
        else
            return Fail(r, "annotations are int, float or bool");
        Next(r);
        if (!TakeName(r, a.Name, sizeof(a.Name)) || !Expect(r, "=")) return false;
        uint32_t value;
        if (!ReadDefaultValue(r, a.Type, &value)) return false;
        // Both number forms are filled in whatever the declared type: a float of 2.75 also gives
        // the integer 2, and an int of 3 also gives 3.0.
        if (a.Type == EFFECT_TYPE_FLOAT)
        {
            std::memcpy(&a.FloatValue, &value, 4);
            a.IntValue = (int32_t)a.FloatValue;
        }
        else
        {
            a.IntValue = (int32_t)value;
            a.FloatValue = (float)a.IntValue;
        }
        if (!Expect(r, ";")) return false;
        d.Annotations.push_back(a);
        technique->AnnotationCount++;
    }
    Next(r);
    return true;
}

// Gives the index of an entry name and adds it only when it is new, so passes that use the same
// shader share one index. Vertex and fragment names live in the same list.
static int AddEntry(EffectFileData &d, const char *name, int length)
{
    for (size_t i = 0; i < d.Entries.size(); i++)
        if ((int)d.Entries[i].size() == length && std::memcmp(d.Entries[i].data(), name, length) == 0) return (int)i;
    d.Entries.push_back(std::string(name, length));
    return (int)d.Entries.size() - 1;
}

// Reads "Name" or "Name[i]" naming a parameter of the given type (any
// non-texture type when type is EFFECT_TYPE_BOOL..FLOAT and anyScalar).
static bool ReadParameterReference(Reader &r, EffectAssignment *a, bool texture, bool matrix)
{
    // Only parameters read so far are found, so a parameter has to be declared above the technique
    // that uses it.
    int index = FindParameter(*r.Out, r.Current.Text, r.Current.Length);
    if (index < 0) return Fail(r, "unknown value or parameter \"%.*s\"", r.Current.Length, r.Current.Text);
    const EffectParameterDecl &p = r.Out->Parameters[index];
    Next(r);
    uint32_t element = 0;
    bool indexed = false;
    if (Is(r, "["))
    {
        Next(r);
        if (!NumberAsInt(r, &element) || !Expect(r, "]")) return false;
        indexed = true;
    }
    // A texture reference needs a texture parameter, and a reference to values must not name one.
    if (texture != (p.Type == EFFECT_TYPE_TEXTURE)) return Fail(r, "parameter %s has the wrong type", p.Name);
    if (matrix)
    {
        if (p.Rows != 4) return Fail(r, "parameter %s is not a matrix", p.Name);
        uint32_t count = p.Elements ? p.Elements : 1;
        // For matrices the index counts whole matrices. An index on a parameter that is no array
        // is refused, even "[0]".
        if (element >= count || (indexed && p.Elements == 0)) return Fail(r, "element out of range");
        // Turned into an index of single values, 16 to a matrix: "[2]" becomes 32.
        element *= 16;
    }
    else if (!texture && element >= EffectParameterValueCount(p))
    {
        return Fail(r, "element %u of %s out of range", element, p.Name);
    }
    a->FromParameter = true;
    a->Parameter = (uint16_t)index;
    a->Element = (uint16_t)element;
    return true;
}

// Reads the value of a state: a number, value names joined with "|", or a
// parameter reference.
static bool ReadStateValue(Reader &r, EffectAssignment *a, uint8_t kind)
{
    if (r.Current.Kind == TOKEN_NUMBER)
    {
        // A float state holds the bits of the float, and an integer such as "1" is accepted for
        // it. The other kinds refuse a number written with a point or an exponent.
        if (kind == RENDER_VALUE_FLOAT)
        {
            float f;
            if (!NumberAsFloat(r, &f)) return false;
            a->Value = FloatBits(f);
            return true;
        }
        return NumberAsInt(r, &a->Value);
    }
    if (r.Current.Kind != TOKEN_NAME) return Fail(r, "expected a value");
    uint32_t value;
    // Value names are tried before parameters, so a parameter that shares its name with a value of
    // this kind can't be reached from here. Int states also take the names of the bool kind.
    if (RenderFindValueName(kind, r.Current.Text, r.Current.Length, &value) ||
        ((kind == RENDER_VALUE_INT || kind == RENDER_VALUE_BOOL) &&
         RenderFindValueName(RENDER_VALUE_BOOL, r.Current.Text, r.Current.Length, &value)))
    {
        a->Value = value;
        Next(r);
        while (Is(r, "|"))
        {
            Next(r);
            // Names after "|" must belong to the state's own kind; numbers and parameters can't be
            // joined in.
            if (r.Current.Kind != TOKEN_NAME || !RenderFindValueName(kind, r.Current.Text, r.Current.Length, &value))
                return Fail(r, "expected a value name after \"|\"");
            a->Value |= value;
            Next(r);
        }
        return true;
    }
    return ReadParameterReference(r, a, false, false);
}

// Reads "[n]" with n below the limit. A negative n has become a large unsigned number by then and
// fails the same test.
static bool ReadIndex(Reader &r, uint32_t limit, uint32_t *out)
{
    *out = 0;
    if (!Is(r, "[")) return Fail(r, "the state needs an index");
    Next(r);
    if (!NumberAsInt(r, out)) return false;
    if (*out >= limit) return Fail(r, "index %u out of range", *out);
    return Expect(r, "]");
}

// Setting bit 0x20 makes upper and lower case letters equal, so these keywords ignore case, unlike
// those compared with Is.
static bool NameIs(const Token &t, const char *name)
{
    int length = (int)std::strlen(name);
    if (t.Length != length) return false;
    for (int i = 0; i < length; i++)
        if ((t.Text[i] | 0x20) != (name[i] | 0x20)) return false;
    return true;
}

static bool ReadAssignment(Reader &r, EffectPassDecl *pass)
{
    EffectFileData &d = *r.Out;
    if (pass->AssignmentCount >= EFFECT_MAX_ASSIGNMENTS) return Fail(r, "too many states in a pass");
    if (r.Current.Kind != TOKEN_NAME) return Fail(r, "expected a state name");
    // A copy, because Next overwrites the current token; the text it points to stays in place.
    Token name = r.Current;
    Next(r);
    EffectAssignment a = {};
    uint32_t index = 0;
    // Shader entries go straight into the pass and return early: they add no assignment and don't
    // raise the count. Naming the same stage again replaces the earlier entry.
    if (NameIs(name, "VertexShader") || NameIs(name, "PixelShader"))
    {
        if (!Expect(r, "=")) return false;
        if (r.Current.Kind != TOKEN_NAME) return Fail(r, "expected a shader entry name");
        int entry = AddEntry(d, r.Current.Text, r.Current.Length);
        if (NameIs(name, "VertexShader"))
            pass->VertexEntry = entry;
        else
            pass->FragmentEntry = entry;
        Next(r);
        return Expect(r, ";");
    }
    if (NameIs(name, "Texture"))
    {
        if (!ReadIndex(r, RENDER_MAX_SAMPLERS, &index) || !Expect(r, "=")) return false;
        a.Class = EFFECT_STATE_TEXTURE;
        a.Index = (uint8_t)index;
        if (r.Current.Kind != TOKEN_NAME) return Fail(r, "expected a texture parameter");
        if (!ReadParameterReference(r, &a, true, false)) return false;
    }
    else if (NameIs(name, "WorldTransform") || NameIs(name, "ViewTransform") ||
             NameIs(name, "ProjectionTransform") || NameIs(name, "TextureTransform"))
    {
        a.Class = EFFECT_STATE_TRANSFORM;
        if (NameIs(name, "WorldTransform"))
        {
            // The world transform must be written with an index, and 0 is the only one allowed.
            // View and projection take none.
            if (!ReadIndex(r, 1, &index)) return false;
            a.Id = RENDER_TS_WORLD;
        }
        else if (NameIs(name, "TextureTransform"))
        {
            if (!ReadIndex(r, RENDER_MAX_STAGES, &index)) return false;
            // The stage is folded into the id, so "TextureTransform[2]" gives RENDER_TS_TEXTURE0 +
            // 2 and a.Index stays 0. This needs the texture transform ids to be consecutive.
            a.Id = (uint16_t)(RENDER_TS_TEXTURE0 + index);
        }
        else
        {
            a.Id = NameIs(name, "ViewTransform") ? RENDER_TS_VIEW : RENDER_TS_PROJECTION;
        }
        if (!Expect(r, "=")) return false;
        if (r.Current.Kind != TOKEN_NAME) return Fail(r, "expected a matrix parameter");
        if (!ReadParameterReference(r, &a, false, true)) return false;
    }
    else
    {
        // The tables are searched in the order render, sampler, stage, and the first match decides
        // the class. Sampler and stage states need an index, while render states are written
        // without one.
        const RenderStateName *state = RenderFindStateByName(kRenderStateNames, name.Text, name.Length);
        if (state)
        {
            a.Class = EFFECT_STATE_RENDER;
        }
        else if ((state = RenderFindStateByName(kRenderSamplerStateNames, name.Text, name.Length)))
        {
            a.Class = EFFECT_STATE_SAMPLER;
            if (!ReadIndex(r, RENDER_MAX_SAMPLERS, &index)) return false;
        }
        else if ((state = RenderFindStateByName(kRenderStageStateNames, name.Text, name.Length)))
        {
            a.Class = EFFECT_STATE_STAGE;
            if (!ReadIndex(r, RENDER_MAX_STAGES, &index)) return false;
        }
        else
        {
            return Fail(r, "unknown state \"%.*s\"", name.Length, name.Text);
        }
        a.Id = (uint16_t)state->Id;
        a.Index = (uint8_t)index;
        if (!Expect(r, "=") || !ReadStateValue(r, &a, state->ValueKind)) return false;
    }
    if (!Expect(r, ";")) return false;
    // Appended only when the whole statement has been read, so the pass's first index and count
    // always describe complete assignments.
    d.Assignments.push_back(a);
    pass->AssignmentCount++;
    return true;
}

static bool ReadTechnique(Reader &r)
{
    EffectFileData &d = *r.Out;
    if (d.Techniques.size() >= EFFECT_MAX_TECHNIQUES) return Fail(r, "too many techniques");
    Next(r); // "technique"
    EffectTechniqueDecl t = {};
    if (!TakeName(r, t.Name, sizeof(t.Name))) return false;
    // Set even when no annotations follow, so that an empty range still has a valid start.
    t.FirstAnnotation = (uint32_t)d.Annotations.size();
    if (Is(r, "<") && !ReadAnnotations(r, &t)) return false;
    if (!Expect(r, "{")) return false;
    t.FirstPass = (uint32_t)d.Passes.size();
    while (!Is(r, "}"))
    {
        if (!Is(r, "pass")) return Fail(r, "expected \"pass\" or \"}\"");
        if (t.PassCount >= EFFECT_MAX_PASSES) return Fail(r, "too many passes");
        Next(r);
        EffectPassDecl pass = {};
        // Entry 0 is a real index, so "no shader" has to be -1.
        pass.VertexEntry = -1;
        pass.FragmentEntry = -1;
        if (!TakeName(r, pass.Name, sizeof(pass.Name)) || !Expect(r, "{")) return false;
        pass.FirstAssignment = (uint32_t)d.Assignments.size();
        while (!Is(r, "}"))
        {
            // Without this test the end of the text would be reported as a missing state name
            // instead of naming the open pass.
            if (r.Current.Kind == TOKEN_END) return Fail(r, "pass %s is not closed", pass.Name);
            if (!ReadAssignment(r, &pass)) return false;
        }
        Next(r);
        // A pass names both shaders or neither; a pass with neither carries states only.
        if ((pass.VertexEntry < 0) != (pass.FragmentEntry < 0))
            return Fail(r, "pass %s names only one shader entry", pass.Name);
        d.Passes.push_back(pass);
        t.PassCount++;
    }
    Next(r);
    if (t.PassCount == 0) return Fail(r, "technique %s has no pass", t.Name);
    d.Techniques.push_back(t);
    return true;
}

// A line "#include "NAME"" of a glsl block (blanks around it allowed): the name's place in the line.
static bool IncludeLine(const char *text, size_t length, size_t *nameStart, size_t *nameLength)
{
    static const char kInclude[] = "#include";
    const size_t keyword = sizeof(kInclude) - 1;
    // False means an ordinary line of shader code. True with a name length of 0 means an include
    // whose name is missing or badly quoted, which AppendInclude then reports.
    if (length < keyword || std::memcmp(text, kInclude, keyword) != 0) return false;
    size_t at = keyword;
    while (at < length && (text[at] == ' ' || text[at] == '\t')) at++;
    if (at == keyword && at < length) return false; // "#includes" and the like are the shader's own
    *nameStart = at;
    *nameLength = 0;
    // At least two characters are needed, or a lone quote would count as both the opening and the
    // closing one. For a 14-character line with the name fog, the first quote is at 9, so the name
    // starts at 10 and its length is 14 - 9 - 2 = 3.
    if (at >= length || text[at] != '"' || text[length - 1] != '"' || length - at < 2) return true;
    *nameStart = at + 1;
    *nameLength = length - at - 2;
    return true;
}

// Appends the code of an included fragment: its lines as they are, numbered as
// source string 1, then the including block's numbering again. A fragment may
// not include another.
static bool AppendInclude(Reader &r, std::string &code, const char *name, size_t nameLength, int nextLine)
{
    char included[EFFECT_NAME_SIZE * 2];
    if (nameLength == 0) return Fail(r, "#include needs a name in quotes");
    if (nameLength >= sizeof(included)) return Fail(r, "#include name longer than %d characters", (int)sizeof(included) - 1);
    // The finder takes a terminated string, while the name is still a piece of the effect text.
    std::memcpy(included, name, nameLength);
    included[nameLength] = '\0';
    const char *text = nullptr;
    uint32_t size = 0;
    if (!r.FindInclude) return Fail(r, "#include \"%s\": this reader takes no includes", included);
    if (!r.FindInclude(included, &text, &size) || !text) return Fail(r, "#include \"%s\": no such fragment", included);
    // The fragment, a line end it may lack and the two line markers.
    if (code.size() + size + 48 > EFFECT_MAX_TEXT) return Fail(r, "glsl block too long");
    code += "#line 1 1\n";
    for (size_t pos = 0; pos < size;)
    {
        size_t end = pos;
        while (end < size && text[end] != '\n') end++;
        size_t first = pos;
        while (first < end && (text[first] == ' ' || text[first] == '\t')) first++;
        size_t start, length;
        // Each line is tested before it is copied, so nesting is refused and an include can't lead
        // back to itself.
        if (IncludeLine(text + first, end - first, &start, &length))
            return Fail(r, "#include \"%s\" includes another fragment", included);
        code.append(text + pos, end - pos);
        code += '\n';
        pos = end + 1;
    }
    char marker[32];
    std::snprintf(marker, sizeof(marker), "#line %d 0\n", nextLine);
    code += marker;
    return true;
}

// Takes the lines after "glsl vertex" or "glsl fragment" up to "endglsl"; a
// line "#include "NAME"" stands for the fragment of that name.
static bool ReadGlsl(Reader &r)
{
    Next(r); // "glsl"
    bool vertex = Is(r, "vertex");
    if (!vertex && !Is(r, "fragment")) return Fail(r, "expected \"vertex\" or \"fragment\" after glsl");
    // The code starts on the next line.
    size_t pos = (size_t)(r.Current.Text - r.Text) + r.Current.Length;
    while (pos < r.Length && r.Text[pos] != '\n') pos++;
    if (pos < r.Length) pos++;
    int line = r.Current.Line + 1;
    // Blocks of the same stage are joined into one string in file order, so a later block can use
    // what an earlier one defines.
    std::string &code = vertex ? r.Out->VertexCode : r.Out->FragmentCode;
    char marker[32];
    std::snprintf(marker, sizeof(marker), "#line %d\n", line);
    if (code.size() + std::strlen(marker) > EFFECT_MAX_TEXT) return Fail(r, "glsl block too long");
    code += marker;
    for (;;)
    {
        if (pos >= r.Length) return Fail(r, "glsl block without \"endglsl\"");
        size_t end = pos;
        while (end < r.Length && r.Text[end] != '\n') end++;
        size_t first = pos;
        while (first < end && (r.Text[first] == ' ' || r.Text[first] == '\t')) first++;
        size_t last = end;
        while (last > first && (r.Text[last - 1] == ' ' || r.Text[last - 1] == '\t' || r.Text[last - 1] == '\r'))
            last--;
        // The line is compared without its outer blanks and carriage return, so an indented
        // "endglsl" or one in a file with CRLF line ends is found as well.
        bool done = last - first == 7 && std::memcmp(r.Text + first, "endglsl", 7) == 0;
        size_t lineStart = pos;
        pos = end < r.Length ? end + 1 : end;
        line++;
        if (done) break;
        size_t nameStart, nameLength;
        if (IncludeLine(r.Text + first, last - first, &nameStart, &nameLength))
        {
            // Fail reports the current token's line, which is still that of the block's header;
            // this moves it to the include, as line has already been raised to the one after.
            r.Current.Line = line - 1;
            if (!AppendInclude(r, code, r.Text + first + nameStart, nameLength, line)) return false;
            continue;
        }
        if (code.size() + (last - lineStart) + 1 > EFFECT_MAX_TEXT) return Fail(r, "glsl block too long");
        // Leading blanks are kept, trailing blanks and the carriage return are dropped, and each
        // source line yields one line of code, which keeps the numbering true.
        code.append(r.Text + lineStart, last - lineStart);
        code += '\n';
    }
    // The tokenizer has stood still at the block's header, so its position and line must both be
    // moved behind "endglsl" before Next runs.
    r.Pos = pos;
    r.Line = line;
    Next(r);
    return true;
}

// Whether the code defines a function of that name (the name followed by "(").
static bool CodeHasEntry(const std::string &code, const std::string &name)
{
    for (size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1))
    {
        // Only whole names count: when looking for "main", neither "domain(" nor "mainColor("
        // matches.
        bool before = at > 0 && IsNameChar(code[at - 1]);
        size_t after = at + name.size();
        while (after < code.size() && (code[after] == ' ' || code[after] == '\t')) after++;
        if (!before && after < code.size() && code[after] == '(') return true;
    }
    return false;
}

} // namespace

uint32_t EffectParameterValueCount(const EffectParameterDecl &p)
{
    if (p.Type == EFFECT_TYPE_TEXTURE) return 1;
    // A float4x4 array of 2 holds 4 * 4 * 2 = 32 values; a parameter that is no array counts as
    // one element.
    return (uint32_t)p.Rows * p.Columns * (p.Elements ? p.Elements : 1);
}

// Clears the output first and fills it as it reads, so after a false return it may hold part of
// the file and must not be used. The error buffer may be null or of size zero.
bool EffectFileParse(const char *text, size_t length, EffectFileData *out, char *error, size_t errorSize,
                     EffectIncludeFinder findInclude)
{
    *out = EffectFileData();
    if (error && errorSize) error[0] = '\0';
    Reader r = {};
    r.Text = text;
    r.Length = length;
    r.Line = 1;
    r.Error = error;
    r.ErrorSize = errorSize;
    r.Out = out;
    r.FindInclude = findInclude;
    if (!text || length > EFFECT_MAX_TEXT)
    {
        // Written directly, without Fail, because no token has been read and there is no line to
        // name.
        if (error && errorSize) std::snprintf(error, errorSize, "effect text missing or too long");
        return false;
    }
    Next(r);
    // The results of the readers can be ignored here, since a failure sets Failed and that ends
    // the loop.
    while (r.Current.Kind != TOKEN_END && !r.Failed)
    {
        if (Is(r, "technique"))
        {
            ReadTechnique(r);
        }
        else if (Is(r, "glsl"))
        {
            ReadGlsl(r);
        }
        else if (Is(r, "shared"))
        {
            // "shared" may only stand before a parameter; before anything else ReadParameter fails
            // on the unknown type.
            Next(r);
            ReadParameter(r, true);
        }
        else
        {
            ReadParameter(r, false);
        }
    }
    if (r.Failed) return false;
    if (out->Techniques.empty()) return Fail(r, "the effect has no technique");
    // Checked last because a technique may stand above the glsl block that defines its entries.
    for (const EffectPassDecl &pass : out->Passes)
    {
        if (pass.VertexEntry >= 0 && !CodeHasEntry(out->VertexCode, out->Entries[pass.VertexEntry]))
            return Fail(r, "vertex entry %s is not in the vertex code", out->Entries[pass.VertexEntry].c_str());
        if (pass.FragmentEntry >= 0 && !CodeHasEntry(out->FragmentCode, out->Entries[pass.FragmentEntry]))
            return Fail(r, "fragment entry %s is not in the fragment code", out->Entries[pass.FragmentEntry].c_str());
    }
    return true;
}
