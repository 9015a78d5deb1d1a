<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<!DOCTYPE Playlist>
<!-- Vantrel concert disc: the advanced content playlist.
     Hand-written for the concert disc; one concert in two EVO files
     with English and German tracks. -->
<Playlist xmlns="http://www.dvdforum.org/2005/HDDVDVideo/Playlist"
          xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
          majorVersion="1" minorVersion="0"
          description="Vantrel concert disc"
          displayName="Vantrel Concert Disc">
  <Configuration>
    <StreamingBuffer size="0"/>
    <Aperture width="1920" height="1080"/>
    <MainVideoDefaultColor color="108080"/>
  </Configuration>
  <MediaAttributeList>
    <VideoAttributeItem index="1" codec="VC-1"
                        sampleAspectRatio="16:9"
                        horizontalResolution="1920" verticalResolution="1080"
                        encodedFrameRate="24" sourceFrameRate="24"/>
    <AudioAttributeItem index="1" codec="DD+" sampleFrequency="48" sampleDepth="16"
                        channels="6" bitrate="384"/>
    <AudioAttributeItem index="2" codec="DTS" sampleFrequency="48" sampleDepth="24"
                        channels="6" bitrate="768"/>
    <AudioAttributeItem index="3" codec="MLP" sampleFrequency="48" sampleDepth="16"
                        channels="6"/>
    <AudioAttributeItem index="4" codec="DD" sampleFrequency="48" channels="2"
                        bitrate="192"/>
    <SubpictureAttributeItem index="1" codec="2bitRLC"/>
  </MediaAttributeList>
  <TitleSet timeBase="60Hz" defaultLanguage="en" defaultAudioLanguage="en">
    <Title id="Concert" titleNumber="1" type="Original"
           titleDuration="00:00:04:30" displayName="Live in Concert">
      <PrimaryAudioVideoClip titleTimeBegin="00:00:00:00" titleTimeEnd="00:00:02:30"
                             src="file:///dvddisc/HVDVD_TS/CONCERT_1.MAP"
                             dataSource="Disc">
        <Video track="1" mediaAttr="1"/>
        <Audio track="1" streamNumber="1" mediaAttr="1" langcode="en:00"
               description="English"/>
        <Audio track="2" streamNumber="2" mediaAttr="2" langcode="de:00"
               description="Deutsch"/>
        <Audio track="3" streamNumber="3" mediaAttr="3" langcode="en:00"
               description="English"/>
        <Audio track="4" streamNumber="4" mediaAttr="4" langcode="en:01"
               description="Commentary"/>
        <Subtitle track="1" streamNumber="1" mediaAttr="1" langcode="en:00"
                  description="English"/>
      </PrimaryAudioVideoClip>
      <PrimaryAudioVideoClip titleTimeBegin="00:00:02:30" titleTimeEnd="00:00:04:30"
                             src="file:///dvddisc/HVDVD_TS/CONCERT_2.MAP"
                             dataSource="Disc">
        <Video track="1" mediaAttr="1"/>
        <Audio track="1" streamNumber="1" mediaAttr="1" langcode="en:00"
               description="English"/>
        <Audio track="2" streamNumber="2" mediaAttr="2" langcode="de:00"
               description="Deutsch"/>
        <Audio track="3" streamNumber="3" mediaAttr="3" langcode="en:00"
               description="English"/>
        <Audio track="4" streamNumber="4" mediaAttr="4" langcode="en:01"
               description="Commentary"/>
        <Subtitle track="1" streamNumber="1" mediaAttr="1" langcode="en:00"
                  description="English"/>
      </PrimaryAudioVideoClip>
      <ChapterList>
        <Chapter titleTimeBegin="00:00:00:00" displayName="Overture"/>
        <Chapter titleTimeBegin="00:00:02:30" displayName="Encore"/>
      </ChapterList>
    </Title>
  </TitleSet>
</Playlist>
