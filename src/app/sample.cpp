/*
 * Builds a two-page job of 90 by 54 mm through the host's own calls, without reading a file.
 * Shapes go to the layer the active page offers, so each page is activated before it is drawn on.
 * All changes sit inside one command group, opened first and closed last.
 */
#include "app/sample.h"

namespace ovelin {

HostDocument makeSampleJob() {
    HostApplication host;
    HostDocument document = host.CreateDocument(90, 54, 2);
    document.BeginCommandGroup("样稿");
    HostPage front = document.Pages().Item(1);
    front.Activate();
    HostLayer layer = front.ActiveLayer();

    HostShape band = layer.CreateRectangle2(0, 0, 90, 16);
    band.SetName("色带");
    band.Outline().SetNoOutline();
    band.Fill().ApplyUniformFill(host.CreateSpotColor("PANTONE 185 C", {0, 91, 76, 0}));

    HostShape panel = layer.CreateRectangle2(6, 22, 30, 26);
    panel.SetName("底纹");
    panel.Outline().SetNoOutline();
    panel.Fill().ApplyUniformFill(host.CreateCMYKColor(60, 0, 20, 0));

    HostShape name = layer.CreateArtisticText(42, 36, "印前Ovelin", 14, "WenQuanYi Zen Hei");
    name.SetName("名称");
    HostShape line = layer.CreateArtisticText(42, 28, "样稿 90 × 54 mm", 8, "WenQuanYi Zen Hei");
    line.SetName("说明");
    line.SetOverprintFill(true);

    HostShape mark = layer.CreateEllipse2(84, 48, 2, 2);
    mark.SetName("套准");
    mark.Fill().ApplyNoFill();
    mark.Outline().SetWidth(0.1);
    mark.Outline().Color().SetRegistration();

    HostPage back = document.Pages().Item(2);
    back.Activate();
    HostShape ground = back.ActiveLayer().CreateRectangle2(0, 0, 90, 54);
    ground.SetName("底色");
    ground.Outline().SetNoOutline();
    ground.Fill().ApplyUniformFill(host.CreateCMYKColor(0, 0, 0, 100));
    HostShape slogan =
        back.ActiveLayer().CreateArtisticText(12, 26, "what is seen is what prints", 10, "Liberation Sans");
    slogan.SetName("标语");
    // No ink at all: the slogan reads as bare paper left open in the black ground, so it must not
    // overprint.
    slogan.Fill().ApplyUniformFill(host.CreateCMYKColor(0, 0, 0, 0));

    // The back was active last; page 1 is made active again so that the job is handed over showing
    // its front.
    front.Activate();
    document.EndCommandGroup();
    return document;
}

}  // namespace ovelin
