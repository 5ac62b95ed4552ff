
#ifndef __vantrelDL_gb_xml__H__
#define __vantrelDL_gb_xml__H__

    //number of chunks
    #define vantrelDL_gb_xmlNumOfChunks 1

    //entire buffer size, used if there is only one chunk (old version, for compatibility only)

    #define vantrelDL_gb_xmlBufferSize 4670
  // size of last chunk buffer
    #define vantrelDL_gb_xml_last_chunk_BufferSize 4670
  // deprecated, needed for ravelo installer only
    extern unsigned char vantrelDL_gb_xmlBuffer [];
  // buffer ptr array needed by writeChunkedFileFromBuffer()
    extern unsigned char *vantrelDL_gb_xml_chunkPtrBuffer[];

    //size and buffers of chunks

    //unzipChunkedFile(   tz, 
    //                     vantrelDL_gb_xml_chunkPtrBuffer, 
    //                     vantrelDL_gb_xmlNumOfChunks, 
    //                     vantrelDL_gb_xml_chunkNo_0_BufferSize, 
    //                     vantrelDL_gb_xml_last_chunk_BufferSize, 
    //programsPath + "vantrelDL_gb_xml.zip");


    #define vantrelDL_gb_xml_chunkNo_0_BufferSize 4670
    extern unsigned char vantrelDL_gb_xml_chunkNo_0_Buffer [];

#endif
