#include "convert/LandXmlOutput.h"

#include "landxml/XmlText.h"

namespace genioconv {

LandXmlOutput::LandXmlOutput(ByteSink& sink, const LandXmlDocument& document) : writer_(sink, document) {}

void LandXmlOutput::InModel(const std::string& model) {
    // Strings of one model come one after the other; the models of inputs merged one after the
    // other that share a name share its groups.
    if (model_ && *model_ == model)
        return;
    if (model_)
        writer_.EndModel();
    writer_.BeginModel(LandXmlName(model));
    model_ = model;
}

void LandXmlOutput::BeginPoints(const std::string& model, const std::string& name) {
    InModel(model);
    writer_.BeginPointString(LandXmlName(name));
}

void LandXmlOutput::Points(const std::vector<StringPoint>& points) {
    for (const StringPoint& point : points)
        writer_.AddPoint(point.X, point.Y, point.Z);
}

void LandXmlOutput::EndPoints() { writer_.EndPointString(); }

void LandXmlOutput::Alignment(const std::string& model, const std::string& name,
                              const THorizontalAlignment& horizontal, const TVerticalAlignment& vertical,
                              double startChainage) {
    InModel(model);
    writer_.Alignment(LandXmlName(name), horizontal, &vertical, startChainage);
}

void LandXmlOutput::Finish() {
    if (model_)
        writer_.EndModel();
    model_.reset();
    writer_.Finish();
}

} // namespace genioconv
