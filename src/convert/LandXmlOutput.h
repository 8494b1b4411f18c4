// The strings' geometry as a LandXML 1.2 document: each model's strings under its name, in the
// order they are written.
#pragma once

#include "convert/StringConversion.h"
#include "landxml/ByteSink.h"
#include "landxml/LandXmlWriter.h"

#include <optional>
#include <string>
#include <vector>

namespace genioconv {

class LandXmlOutput final : public StringGeometry {
public:
    // The document begins at once; its bytes go to `sink` as they are worth a write.
    LandXmlOutput(ByteSink& sink, const LandXmlDocument& document);

    void BeginPoints(const std::string& model, const std::string& name) override;
    void Points(const std::vector<StringPoint>& points) override;
    void EndPoints() override;
    void Alignment(const std::string& model, const std::string& name, const THorizontalAlignment& horizontal,
                   const TVerticalAlignment& vertical, double startChainage) override;

    // Ends the last model and the document; every byte left goes to the sink.
    void Finish();

private:
    // The strings that follow are of `model`: a model of another name ends the one open.
    void InModel(const std::string& model);

    LandXmlWriter writer_;
    std::optional<std::string> model_; // the model open, as the file names it
};

} // namespace genioconv
