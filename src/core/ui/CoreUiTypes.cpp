/*
 * Ties the names used in scene data to the members of the UI components and registers the
 * component types. Each Describe chains calls on the builder it is given, pairing a string with a
 * member pointer. Renaming a string therefore changes what scene files must say, while renaming a
 * member does not.
 */
#include "core/ui/CoreUiTypes.h"

#include "core/data/TypeRegistry.h"
#include "core/ui/ButtonView.h"
#include "core/ui/Canvas.h"
#include "core/ui/FadeGroup.h"
#include "core/ui/GraphicView.h"
#include "core/ui/ImageView.h"
#include "core/ui/RectNode.h"
#include "core/ui/TextInput.h"
#include "core/ui/TextLabel.h"

// The field names are the members' own, so scene files read like the code.

void GraphicView::Describe(TypeBuilder<GraphicView>& b) {
  b.Field("color", &GraphicView::color).Field("raycastTarget", &GraphicView::raycastTarget);
}

void TextLabel::Describe(TypeBuilder<TextLabel>& b) {
  b.Inherit<GraphicView>()
      .Enum<TextAlign>(
          {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}})
      .Field("text", &TextLabel::text)
      .Field("fontSize", &TextLabel::fontSize)
      .Field("alignment", &TextLabel::alignment);
}

void ImageView::Describe(TypeBuilder<ImageView>& b) {
  // The key "imageType" binds to the member called type, so a search for one name will not find
  // the other.
  b.Inherit<GraphicView>()
      .Enum<ImageType>({{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}})
      .Enum<FillMethod>(
          {{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}})
      .Field("sprite", &ImageView::sprite)
      .Field("imageType", &ImageView::type)
      .Field("fillMethod", &ImageView::fillMethod)
      .Field("fillAmount", &ImageView::fillAmount);
}

void ButtonView::Describe(TypeBuilder<ButtonView>& b) {
  // The "onClick" key differs from its member OnClick in case. Click is described as a method, by
  // name, beside the fields.
  b.Field("interactable", &ButtonView::interactable)
      .Field("image", &ButtonView::image)
      .Field("onClick", &ButtonView::OnClick)
      .Method("Click", &ButtonView::Click);
}

void FadeGroup::Describe(TypeBuilder<FadeGroup>& b) {
  b.Field("alpha", &FadeGroup::alpha)
      .Field("interactable", &FadeGroup::interactable)
      .Field("blocksRaycasts", &FadeGroup::blocksRaycasts);
}

void TextInput::Describe(TypeBuilder<TextInput>& b) {
  b.Field("text", &TextInput::text)
      .Field("characterLimit", &TextInput::characterLimit)
      .Field("interactable", &TextInput::interactable);
}

void RectNode::Describe(TypeBuilder<RectNode>& b) {
  b.Field("anchorMin", &RectNode::anchorMin)
      .Field("anchorMax", &RectNode::anchorMax)
      .Field("anchoredPosition", &RectNode::anchoredPosition)
      .Field("sizeDelta", &RectNode::sizeDelta)
      .Field("pivot", &RectNode::pivot);
}

void Canvas::Describe(TypeBuilder<Canvas>& b) {
  // These bind to the members themselves and not to the setters, so ScaleFactor clamps the match
  // value again and replaces an unusable resolution. The screen size is not described, as it comes
  // from SetScreenSize.
  b.Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

// GraphicView is not registered here; its fields come in through the Inherit calls of TextLabel
// and ImageView.
void RegisterCoreUiTypes(TypeRegistry& types) {
  types.Register<Canvas>("Canvas");
  types.Register<RectNode>("RectNode");
  types.Register<TextLabel>("TextLabel");
  types.Register<ImageView>("ImageView");
  types.Register<ButtonView>("ButtonView");
  types.Register<FadeGroup>("FadeGroup");
  types.Register<TextInput>("TextInput");
}
