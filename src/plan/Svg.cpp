/*
 * Turns a finished plan drawing into one SVG string, appending to a single growing buffer from top
 * to bottom. Since SVG paints in document order, the order of writing is also the stacking order:
 * background, point strings, alignments, marks and labels, then the legend panel on top. SvgText
 * holds the buffer and formats numbers, colours and attributes; WritePolyline and WriteSvg supply
 * the tags around them. Raw markup goes in through operator<< unescaped, so text taken from the
 * drawing has to pass through XmlEscaped or the text form of Attribute. Each opened layer must be
 * closed by its caller.
 */
#include "plan/Svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

namespace genioconv {

namespace {

// Pixel positions are written to a tenth of a pixel; sizes and widths to a hundredth.
constexpr int PositionDecimals = 1;
constexpr int SizeDecimals = 2;
// A polyline whose points all coincide is drawn as a dot of at least this radius, pixels.
constexpr double MinDotRadius = 1.5;

class SvgText {
public:
    std::string Text;

    SvgText& operator<<(std::string_view s) {
        Text += s;
        return *this;
    }

    // A number with at most `decimals` decimal places, without trailing zeros; never "-0".
    void Number(double value, int decimals) {
        // NaN and infinity have no form as an SVG number, so they become 0 and the document stays
        // readable.
        if (!std::isfinite(value))
            value = 0;
        char buffer[64];
        // to_chars ignores the locale, so the decimal separator is a point even where the system's
        // is a comma, and fixed format keeps exponents out.
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
        std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
        // Zeros are trimmed only after a decimal point: with two decimals 12.5 gives "12.50" and
        // then "12.5", and 3 gives "3.00" and then "3", but with none "100" must keep its zeros.
        if (text.find('.') != std::string_view::npos) {
            while (text.back() == '0')
                text.remove_suffix(1);
            if (text.back() == '.')
                text.remove_suffix(1);
        }
        // A small negative value can round to nothing: -0.04 at one decimal gives "-0.0", which
        // the trimming leaves as "-0".
        if (text == "-0")
            text = "0";
        Text += text;
    }

    void Position(double value) { Number(value, PositionDecimals); }
    void Size(double value) { Number(value, SizeDecimals); }

    // name="value" with a number.
    void Attribute(std::string_view name, double value, int decimals = PositionDecimals) {
        Text += ' ';
        Text += name;
        Text += "=\"";
        Number(value, decimals);
        Text += '"';
    }

    // name="value" with text, escaped.
    void Attribute(std::string_view name, std::string_view value) {
        Text += ' ';
        Text += name;
        Text += "=\"";
        Text += XmlEscaped(value);
        Text += '"';
    }

    // Each channel gives two hex digits, the high four bits first: 0, 128, 255 becomes #0080ff.
    // The array has no closing NUL, so it is appended with its length.
    void Colour(std::string_view name, PlanColour colour) {
        static constexpr char Digits[] = "0123456789abcdef";
        const char text[7] = {'#',
                              Digits[colour.R >> 4],
                              Digits[colour.R & 15],
                              Digits[colour.G >> 4],
                              Digits[colour.G & 15],
                              Digits[colour.B >> 4],
                              Digits[colour.B & 15]};
        Text += ' ';
        Text += name;
        Text += "=\"";
        Text.append(text, sizeof text);
        Text += '"';
    }

    void Stroke(const PlanStyle& style) {
        Colour("stroke", style.Colour);
        Attribute("stroke-width", style.Width, SizeDecimals);
        // Without dashes the attribute is left out and the line is solid.
        if (!style.Dashes.empty()) {
            Text += " stroke-dasharray=\"";
            for (std::size_t i = 0; i < style.Dashes.size(); ++i) {
                if (i > 0)
                    Text += ' ';
                Size(style.Dashes[i]);
            }
            Text += '"';
        }
    }

    void Points(const std::vector<PlanPixel>& points) {
        Text += " points=\"";
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i > 0)
                Text += ' ';
            Position(points[i].X);
            Text += ',';
            Position(points[i].Y);
        }
        Text += '"';
    }

    void Label(const PlanLabel& label, PlanColour background) {
        Text += "<text";
        Attribute("x", label.Position.X);
        Attribute("y", label.Position.Y);
        Attribute("font-size", label.Size, SizeDecimals);
        if (label.Bold)
            Text += " font-weight=\"bold\"";
        // The remaining anchor writes nothing, because SVG text starts at its position by default.
        if (label.Anchor == PlanAnchor::Middle)
            Text += " text-anchor=\"middle\"";
        else if (label.Anchor == PlanAnchor::End)
            Text += " text-anchor=\"end\"";
        Colour("fill", label.Colour);
        // The halo is an outline in the colour behind the text. paint-order draws it before the
        // fill; otherwise it would cover the edges of the letters.
        if (label.HaloWidth > 0) {
            Colour("stroke", background);
            Attribute("stroke-width", label.HaloWidth, SizeDecimals);
            Text += " paint-order=\"stroke\"";
        }
        // The rotation names the label's own position as its centre; without it the text would
        // swing around the drawing's origin. SVG takes degrees, clockwise when positive.
        if (label.Rotation != 0) {
            Text += " transform=\"rotate(";
            Size(label.Rotation);
            Text += ' ';
            Position(label.Position.X);
            Text += ' ';
            Position(label.Position.Y);
            Text += ")\"";
        }
        Text += '>';
        Text += XmlEscaped(label.Text);
        Text += "</text>\n";
    }

    // The caller writes the closing </g>. The inkscape prefix used here is declared on the root
    // element by WriteSvg.
    void OpenLayer(std::string_view name) {
        Text += "<g inkscape:groupmode=\"layer\"";
        Attribute("inkscape:label", name);
        Text += ">\n";
    }
};

const char* KindClass(PlanStringKind kind) {
    switch (kind) {
    case PlanStringKind::Design:
        return "design";
    case PlanStringKind::InterfaceCut:
        return "interface";
    case PlanStringKind::Alignment:
        return "alignment";
    }
    return "design";
}

// The comparison is exact, before any rounding for output. A single point counts as coinciding.
bool AllCoincide(const std::vector<PlanPixel>& points) {
    for (const PlanPixel& p : points) {
        if (p.X != points.front().X || p.Y != points.front().Y)
            return false;
    }
    return true;
}

// One string: a polyline, or a dot when its points coincide; its title names it (a tooltip in a
// browser, the object's title in Inkscape).
void WritePolyline(const PlanPolyline& line, SvgText& svg) {
    // The line needs at least one point, since the dot is placed at the first.
    const bool dot = AllCoincide(line.Points);
    if (dot) {
        svg << "<circle class=\"" << KindClass(line.Kind) << "\"";
        svg.Attribute("cx", line.Points.front().X);
        svg.Attribute("cy", line.Points.front().Y);
        // The stroke width serves as the radius: width 4 gives radius 4, while width 1 is raised
        // to 1.5.
        svg.Attribute("r", std::max(line.Style.Width, MinDotRadius), SizeDecimals);
        svg.Colour("fill", line.Style.Colour);
    } else {
        svg << "<polyline class=\"" << KindClass(line.Kind) << "\" fill=\"none\"";
        svg.Stroke(line.Style);
        svg.Points(line.Points);
    }
    // The title has to be a child of the shape, so the start tag is closed only here and the end
    // tag must match the element chosen above.
    svg << "><title>" << XmlEscaped(line.Name) << " (" << XmlEscaped(line.Model) << ")</title>"
        << (dot ? "</circle>\n" : "</polyline>\n");
}

} // namespace

// Apply it once only: a second pass would turn "&amp;" into "&amp;amp;".
std::string XmlEscaped(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '"':
            result += "&quot;";
            break;
        case '\'':
            result += "&apos;";
            break;
        default:
            // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
            // negative there, fall below 0x20 and be replaced.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                result += "\xEF\xBF\xBD";
            else
                result += c;
        }
    }
    return result;
}

std::string WriteSvg(const PlanDrawing& drawing) {
    SvgText svg;
    std::size_t points = 0;
    for (const PlanPolyline& line : drawing.Polylines)
        points += line.Points.size();
    // An estimate to avoid regrowing the buffer, not a limit. A point such as "1234.5,1234.5 "
    // takes 14 bytes.
    svg.Text.reserve(4096 + 200 * (drawing.Polylines.size() + drawing.Labels.size()) + 14 * points);

    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" version=\"1.1\"";
    svg.Attribute("width", drawing.Width, 0);
    svg.Attribute("height", drawing.Height, 0);
    // The viewBox repeats the width and height with the same rounding, so one user unit is one
    // pixel and positions need no scaling.
    svg << " viewBox=\"0 0 ";
    svg.Number(drawing.Width, 0);
    svg << " ";
    svg.Number(drawing.Height, 0);
    svg << "\" font-family=\"sans-serif\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
    svg << "<rect x=\"0\" y=\"0\"";
    svg.Attribute("width", drawing.Width, 0);
    svg.Attribute("height", drawing.Height, 0);
    svg.Colour("fill", drawing.Background);
    svg << "/>\n";

    // Point strings, a layer for each run of strings of one model.
    std::size_t k = 0;
    // Alignments are expected last: the first one ends this loop, and everything from there on
    // goes into the alignment layer. Models in the order A, A, B, A give three layers, two of them
    // named A.
    while (k < drawing.Polylines.size() && drawing.Polylines[k].Kind != PlanStringKind::Alignment) {
        const std::string& model = drawing.Polylines[k].Model;
        svg.OpenLayer(model);
        // The first test compares the model with itself, so each layer takes at least one string
        // and the outer loop moves on.
        for (; k < drawing.Polylines.size() && drawing.Polylines[k].Kind != PlanStringKind::Alignment &&
               drawing.Polylines[k].Model == model;
             ++k)
            WritePolyline(drawing.Polylines[k], svg);
        svg << "</g>\n";
    }
    if (k < drawing.Polylines.size()) {
        svg.OpenLayer("Alignments");
        for (; k < drawing.Polylines.size(); ++k)
            WritePolyline(drawing.Polylines[k], svg);
        svg << "</g>\n";
    }
    if (!drawing.Marks.empty() || !drawing.Labels.empty()) {
        svg.OpenLayer("Labels");
        // Marks come before labels so that the text lies over them.
        for (const PlanMark& mark : drawing.Marks) {
            svg << "<line";
            svg.Attribute("x1", mark.From.X);
            svg.Attribute("y1", mark.From.Y);
            svg.Attribute("x2", mark.To.X);
            svg.Attribute("y2", mark.To.Y);
            svg.Stroke(mark.Style);
            svg << "/>\n";
        }
        for (const PlanLabel& label : drawing.Labels)
            svg.Label(label, drawing.Background);
        svg << "</g>\n";
    }

    svg.OpenLayer("Legend");
    const PlanRect& panel = drawing.Panel;
    svg << "<rect";
    svg.Attribute("x", panel.Left);
    svg.Attribute("y", panel.Top);
    svg.Attribute("width", panel.Width);
    svg.Attribute("height", panel.Height);
    svg.Colour("fill", drawing.PanelBackground);
    svg.Colour("stroke", drawing.PanelBorder);
    svg << " stroke-width=\"1\"/>\n";
    const PlanNorthArrow& arrow = drawing.NorthArrow;
    // An empty outline means no north arrow, and its label is then left out too.
    if (!arrow.Outline.empty()) {
        svg << "<polygon";
        svg.Points(arrow.Outline);
        svg.Colour("fill", arrow.Colour);
        svg << "/>\n";
        // Labels on the panel take its background for their halo, not the drawing's.
        svg.Label(arrow.Label, drawing.PanelBackground);
    }
    for (const PlanLegendEntry& entry : drawing.Legend) {
        // An entry without a swatch is written as text alone.
        if (entry.HasSwatch) {
            svg << "<line";
            svg.Attribute("x1", entry.SwatchFrom.X);
            svg.Attribute("y1", entry.SwatchFrom.Y);
            svg.Attribute("x2", entry.SwatchTo.X);
            svg.Attribute("y2", entry.SwatchTo.Y);
            svg.Stroke(entry.Style);
            svg << "/>\n";
        }
        svg.Label(entry.Label, drawing.PanelBackground);
    }
    const PlanScaleBar& bar = drawing.ScaleBar;
    if (!bar.Shape.empty()) {
        // SVG fills a polyline with black unless told otherwise.
        svg << "<polyline fill=\"none\"";
        svg.Stroke(bar.Style);
        svg.Points(bar.Shape);
        svg << "/>\n";
        svg.Label(bar.Label, drawing.PanelBackground);
    }
    svg << "</g>\n</svg>\n";
    // Text is a member, not a local variable, so without the move the whole document would be
    // copied.
    return std::move(svg.Text);
}

} // namespace genioconv
