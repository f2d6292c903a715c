<?xml version="1.0" encoding="UTF-8"?>
<!-- Image page: one picture as large as the screen allows, its title, text and date, and the
     links to the first, previous, next and last picture and back to its index page. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="navigation.xsl"/>
  <xsl:output method="html" encoding="UTF-8" doctype-system="about:legacy-compat" indent="yes"/>

  <xsl:template match="/orvena">
    <xsl:variable name="bild" select="images/this"/>
    <xsl:variable name="titel">
      <xsl:call-template name="bildtitel">
        <xsl:with-param name="daten" select="$bild/data"/>
      </xsl:call-template>
    </xsl:variable>
    <!-- Most pictures have no caption after an import; the page and the picture still need a
         name: the gallery's and the picture's number. -->
    <xsl:variable name="name">
      <xsl:choose>
        <xsl:when test="normalize-space($titel)"><xsl:value-of select="$titel"/></xsl:when>
        <xsl:otherwise>Bild <xsl:value-of select="images/image"/> von <xsl:value-of select="images/images"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <html lang="de">
      <head>
        <xsl:call-template name="seitenkopf">
          <xsl:with-param name="titel">
            <xsl:choose>
              <xsl:when test="normalize-space($titel)"><xsl:value-of select="$titel"/></xsl:when>
              <xsl:otherwise><xsl:value-of select="concat(gallery/title, ' – ', $name)"/></xsl:otherwise>
            </xsl:choose>
          </xsl:with-param>
        </xsl:call-template>
      </head>
      <body>
        <xsl:call-template name="galeriekopf"/>
        <nav class="blaettern" aria-label="Bilder">
          <xsl:if test="images/first"><a href="{images/first/source}" rel="first">«</a></xsl:if>
          <xsl:if test="images/prior"><a href="{images/prior/source}" rel="prev">‹ zurück</a></xsl:if>
          <xsl:if test="page/this"><a href="{page/this}" rel="up">Übersicht</a></xsl:if>
          <span>Bild <xsl:value-of select="images/image"/> von <xsl:value-of select="images/images"/></span>
          <xsl:if test="images/next"><a href="{images/next/source}" rel="next">weiter ›</a></xsl:if>
          <xsl:if test="images/last"><a href="{images/last/source}" rel="last">»</a></xsl:if>
        </nav>
        <main class="bild">
          <figure>
            <img src="{$bild/image/source}" width="{$bild/image/width}" height="{$bild/image/height}" alt="{$name}"/>
            <xsl:if test="normalize-space($titel)">
              <figcaption><xsl:value-of select="$titel"/></figcaption>
            </xsl:if>
          </figure>
          <xsl:if test="$bild/data/langtext/line[normalize-space()]">
            <div class="text">
              <xsl:for-each select="$bild/data/langtext/line">
                <p><xsl:value-of select="."/></p>
              </xsl:for-each>
            </div>
          </xsl:if>
          <xsl:if test="normalize-space($bild/data/makedate)">
            <p class="datum"><xsl:value-of select="$bild/data/makedate"/></p>
          </xsl:if>
        </main>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
