// The table of kinds: which rows answer for the properties of each kind of object, and in
// which order the common properties are asked. Kinds without a row (lines, the turtle)
// have no properties.
#include "objects/property_table.h"

namespace kvs::props {
namespace {

// clang-format off
constexpr KindProperties kKinds[] = {
    // kind          own rows              common             lenient widget member names
    {Kind::Window,     WindowProperties,     CommonUse::After,  false, true,  nullptr},
    {Kind::Button,     ButtonProperties,     CommonUse::First,  false, true,  nullptr},
    {Kind::Text,       TextBoxProperties,    CommonUse::First,  false, true,  nullptr},
    {Kind::MultiText,  TextBoxProperties,    CommonUse::First,  false, true,  nullptr},
    {Kind::Picture,    PictureProperties,    CommonUse::First,  false, true,  nullptr},
    {Kind::Image,      ImageProperties,      CommonUse::First,  false, true,  nullptr},
    {Kind::Label,      LabelProperties,      CommonUse::First,  false, true,  nullptr},
    {Kind::DropList,   ListProperties,       CommonUse::First,  false, true,  nullptr},
    {Kind::EditCombo,  ListProperties,       CommonUse::First,  false, true,  nullptr},
    {Kind::List,       ListProperties,       CommonUse::First,  false, true,  nullptr},
    {Kind::VScroll,    ScrollBarProperties,  CommonUse::First,  false, true,  nullptr},
    {Kind::HScroll,    ScrollBarProperties,  CommonUse::First,  false, true,  nullptr},
    {Kind::Check,      CheckProperties,      CommonUse::First,  false, true,  nullptr},
    {Kind::Option,     CheckProperties,      CommonUse::First,  false, true,  nullptr},
    {Kind::Frame,      nullptr,              CommonUse::First,  true,  true,  nullptr},
    {Kind::Shape,      ShapeProperties,      CommonUse::First,  false, true,  nullptr},
    {Kind::FolderList, FolderListProperties, CommonUse::First,  false, true,  nullptr},
    {Kind::DriveList,  DriveListProperties,  CommonUse::First,  false, true,  nullptr},
    {Kind::Timer,      TimerProperties,      CommonUse::None,   false, false, nullptr},
    {Kind::Drive,      DriveInfoProperties,  CommonUse::None,   false, false, DriveMemberName},
};
// clang-format on

} // namespace

std::span<const KindProperties> KindPropertyTable() {
    return kKinds;
}

} // namespace kvs::props
