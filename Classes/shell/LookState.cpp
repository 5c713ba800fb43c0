// The one look-state record and its text dump. The dump walks a table of (name, member)
// descriptors, so adding a field means adding one row here and nothing else.
#include "shell/LookState.h"

#include <cstdio>
#include <new>
#include <type_traits>
#include <variant>

namespace {

// Static storage: constructed before main, never destroyed before the last scene is.
LookState g_look;

using Field = std::variant<int32_t LookState::*, float LookState::*, bool LookState::*,
                           eng::Size LookState::*, HueManger* LookState::*,
                           std::atomic<int32_t> LookState::*, const int32_t*>;

// Holds where a value lives, not the value itself. An ordinary member is kept as a pointer to
// member, which needs a record to read from, while a static count has a plain address and is kept
// as const int32_t*.
struct Descriptor {
  const char* name;
  Field field;
};

// Stringising the member makes its C++ name the name in the dump, so renaming a member also
// renames its entry. The same expression yields either kind of pointer, depending on whether the
// member is static.
#define LOOK_FIELD(member) Descriptor{#member, &LookState::member}

// Row order is output order, so a new row belongs at its header position. A member whose type is
// not among the alternatives of Field does not compile here.
constexpr Descriptor kFields[] = {
    LOOK_FIELD(HairNo), LOOK_FIELD(CrownNo), LOOK_FIELD(EarringNo), LOOK_FIELD(NeckLaceNo),
    LOOK_FIELD(NoseRingNo), LOOK_FIELD(BindiNo), LOOK_FIELD(DressNo), LOOK_FIELD(BraceletNo),
    LOOK_FIELD(HandsonNo), LOOK_FIELD(LipsNo), LOOK_FIELD(LensNo), LOOK_FIELD(EyeShadowNo),
    LOOK_FIELD(GlowNo), LOOK_FIELD(WhichEyelash), LOOK_FIELD(EyelashNo), LOOK_FIELD(WhicheyeBrow),
    LOOK_FIELD(WhichLiner),

    LOOK_FIELD(Hairpercent), LOOK_FIELD(CrownPercent), LOOK_FIELD(EarringPercent),
    LOOK_FIELD(NecklacePercent), LOOK_FIELD(NoseRingPercent), LOOK_FIELD(BindiPercent),
    LOOK_FIELD(DressPercent), LOOK_FIELD(BraceletPercent), LOOK_FIELD(HandonPercent),
    LOOK_FIELD(LipsPercent), LOOK_FIELD(LensPercent), LOOK_FIELD(EyebrowPercent),
    LOOK_FIELD(EyeshadowPercent), LOOK_FIELD(LashesPercent), LOOK_FIELD(GlowPercent),
    LOOK_FIELD(LinerPercent),

    LOOK_FIELD(IsEyeGlow), LOOK_FIELD(IsLipGlowApply), LOOK_FIELD(IsCheekGlowApply),

    LOOK_FIELD(GroomHairNo), LOOK_FIELD(GroomDressNo), LOOK_FIELD(GroomEarringNo),
    LOOK_FIELD(GroomNeckLaceNo), LOOK_FIELD(GroomBraceletNo), LOOK_FIELD(GroomHandsonNo),
    LOOK_FIELD(TopNo), LOOK_FIELD(BottomNo),

    LOOK_FIELD(GroomHairpercent), LOOK_FIELD(GroomDressPercent), LOOK_FIELD(GroomEarringPercent),
    LOOK_FIELD(GroomNecklacePercent), LOOK_FIELD(GroomBraceletPercent),
    LOOK_FIELD(GroomHandonPercent), LOOK_FIELD(BgPercent),

    LOOK_FIELD(TotalHair), LOOK_FIELD(TotalEarring), LOOK_FIELD(TotalNeckLack),
    LOOK_FIELD(TotalNosering), LOOK_FIELD(TotalBindi), LOOK_FIELD(TotalEyeColor),
    LOOK_FIELD(TotalEyeBrow), LOOK_FIELD(TotalEyeShadow), LOOK_FIELD(TotalCrown),
    LOOK_FIELD(TotalDress), LOOK_FIELD(TotalBracelet), LOOK_FIELD(TotalHandOn),
    LOOK_FIELD(TotalToolsLayer), LOOK_FIELD(ToolsLayerDress), LOOK_FIELD(ToolsLayerBracelet),
    LOOK_FIELD(ToolsLayerEarring), LOOK_FIELD(ToolsLayerNeckLack), LOOK_FIELD(ToolsLayerHair),
    LOOK_FIELD(ToolsLayerCrown), LOOK_FIELD(ToolsLayerHandOn),

    LOOK_FIELD(IsBgMusic), LOOK_FIELD(isEffectOn), LOOK_FIELD(isPreviewOn),

    LOOK_FIELD(winSizeForx), LOOK_FIELD(ScaleForX), LOOK_FIELD(ScaleForY), LOOK_FIELD(isIphone),

    LOOK_FIELD(huemanger), LOOK_FIELD(huemanger1), LOOK_FIELD(huemanger333),

    LOOK_FIELD(zipFlag), LOOK_FIELD(scaleRatio),
};

#undef LOOK_FIELD

// %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 100 gives "100" and
// 1234567 gives "1.23457e+06". The text is for reading and comparing, not for restoring the exact
// float.
std::string formatFloat(float v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

std::string formatField(const LookState& state, const Field& field) {
  return std::visit(
      [&state](auto member) -> std::string {
        using M = decltype(member);
        // This case must be split off first, because a plain pointer cannot be applied to a record
        // with the .* operator below.
        if constexpr (std::is_same_v<M, const int32_t*>) {
          return std::to_string(*member);
        } else {
          // Bound by reference because the atomic cannot be copied.
          const auto& value = state.*member;
          using V = std::remove_cvref_t<decltype(value)>;
          // Flags print as 1 or 0, and so do the tinter pointers, which keeps addresses out of the
          // dump. A size of 1024 by 768 prints as "1024x768". The last branch takes whatever type
          // is left, so a type added to Field needs its own branch unless it has load().
          if constexpr (std::is_same_v<V, int32_t>) return std::to_string(value);
          else if constexpr (std::is_same_v<V, float>) return formatFloat(value);
          else if constexpr (std::is_same_v<V, bool>) return value ? "1" : "0";
          else if constexpr (std::is_same_v<V, eng::Size>) return formatFloat(value.width) + "x" + formatFloat(value.height);
          else if constexpr (std::is_pointer_v<V>) return value ? "1" : "0";
          else return std::to_string(value.load());
        }
      },
      field);
}

}  // namespace

LookState& look() { return g_look; }

// The caller must make sure that no other thread is using the record, since an atomic member does
// not protect against its own reconstruction. The tinter pointers just return to null; the objects
// they pointed to are not deleted.
void resetLookState() {
  // The atomic makes the record non-assignable; a fresh construction in place is exactly
  // "a new process" and keeps every initial value in one place, the header.
  static_assert(std::is_trivially_destructible_v<LookState>);
  g_look.~LookState();
  // Building in the same storage keeps references obtained from look() usable. The default
  // initialisers run again, so DressNo returns to 1 and IsBgMusic to true rather than to zero.
  new (&g_look) LookState();
}

// The result is a snapshot as text; later changes to the record do not show in it.
std::vector<std::pair<std::string, std::string>> describeLookState() {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(std::size(kFields));
  for (const Descriptor& d : kFields) out.emplace_back(d.name, formatField(g_look, d.field));
  return out;
}
