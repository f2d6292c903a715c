<?xml version="1.0" encoding="UTF-8"?>
<!-- Index page of a gallery page: the thumbnails of this page in a grid that follows the
     screen's width, each linked to its image page (or to the picture itself). The page's
     "imagesPerLine" sets the columns on a wide screen. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="navigation.xsl"/>
  <xsl:output method="html" encoding="UTF-8" doctype-system="about:legacy-compat" indent="yes"/>

  <xsl:template match="/orvena">
    <html lang="de">
      <head>
        <xsl:call-template name="seitenkopf">
          <xsl:with-param name="titel" select="gallery/title"/>
        </xsl:call-template>
      </head>
      <body>
        <xsl:call-template name="galeriekopf"/>
        <main>
          <xsl:if test="images/item[not(fillonly)]">
            <ul class="raster" style="--spalten: {$imagesPerLine}">
              <xsl:for-each select="images/item[not(fillonly)]">
                <xsl:variable name="titel">
                  <xsl:call-template name="bildtitel">
                    <xsl:with-param name="daten" select="data"/>
                  </xsl:call-template>
                </xsl:variable>
                <!-- A picture without a caption: the link still needs a name. -->
                <xsl:variable name="name">
                  <xsl:choose>
                    <xsl:when test="normalize-space($titel)"><xsl:value-of select="$titel"/></xsl:when>
                    <xsl:otherwise>Bild <xsl:value-of select="position"/></xsl:otherwise>
                  </xsl:choose>
                </xsl:variable>
                <li>
                  <a href="{image/source}">
                    <img src="{thumb/source}" width="{thumb/width}" height="{thumb/height}" alt="{$name}" loading="lazy"/>
                  </a>
                  <xsl:if test="normalize-space($titel)">
                    <span class="titel"><xsl:value-of select="$titel"/></span>
                  </xsl:if>
                </li>
              </xsl:for-each>
            </ul>
          </xsl:if>
          <xsl:call-template name="seitenwahl"/>
        </main>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
