#pragma once
// Marks a stored enumeration field with its enumeration and the source file
// that declares it, for the authoring tool that regenerates that file when a
// value is added. It does nothing at run time.
#include <string_view>
#include <typeinfo>

namespace Halvik::EnumGeneration {

class EnumGeneratorAttribute {
 public:
  EnumGeneratorAttribute(const std::type_info& enumType, std::string_view enumFile)
      : enumType_(&enumType), enumFile_(enumFile) {}
  const std::type_info& EnumType() const { return *enumType_; }
  std::string_view EnumFile() const { return enumFile_; }

 private:
  const std::type_info* enumType_;
  std::string_view enumFile_;
};

}  // namespace Halvik::EnumGeneration
